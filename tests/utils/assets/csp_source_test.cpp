#include "tools/asset_gen/csp_source.h"

#include <gtest/gtest.h>

namespace arvel::asset_gen {
namespace {

// SHA-256 of "abc" and of the empty text are the FIPS 180-2 examples
// (ba7816bf... and e3b0c442...), here in Base64.
TEST(CspSource, IsTheBase64Sha256InPolicyForm) {
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
}  // namespace arvel::asset_gen
