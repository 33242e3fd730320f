/*
 * Turns the exception being handled into a logged error and its text, for guard_user_call's
 * catch-all.
 */
#include "utils/guard_user_call.h"

#include <exception>

#include "utils/log.h"

namespace arvel::guard_detail {

std::string report_current_exception(std::string_view what) {
  std::string text;
  try {
    // Rethrows the in-flight exception to inspect its type. Outside a handler this would call
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown exception";
  }
  log::error("arvel::callback", "{} threw: {}", what, text);
  return text;
}

}  // namespace arvel::guard_detail
