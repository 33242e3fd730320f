// arvel-bundle-type <executable> [<marker>]: prints the bundle-type marker an executable built on
// the framework carries, or writes a new one ("DEB", "RPM", "APP", "MSI", "NSS") as the last
// step of packaging it.
#include <cstdio>
#include <string>

#include "tools/bundle_type/bundle_stamp.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <executable> [<marker>]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  if (argc == 3) {
    if (auto stamped = arvel::tools::stamp_bundle_type(path, argv[2]); !stamped) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), stamped.error().c_str());
      return 1;
    }
    return 0;
  }
  auto marker = arvel::tools::read_bundle_type(path);
  if (!marker) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), marker.error().c_str());
    return 1;
  }
  std::printf("%s\n", marker->c_str());
  return 0;
}
