/*
 * Recovers the events delivered to a page by scanning each script its headless web view evaluated
 * for the emit call's shape, then parsing the event name, payload and listener id list as JSON;
 * scripts of any other shape are skipped.
 */
#include "tests/core/event/event_fixture.h"

#include <regex>

namespace arvel::testing {

std::vector<PageEvent> EventFixture::page_events(const std::shared_ptr<HeadlessWebview>& webview) {
  static const std::regex emit(
      R"re(\(\{ event: ("(?:[^"\\]|\\.)*"), payload: (.*) \}, \[([0-9,]*)\]\);)re");
  std::vector<PageEvent> out;
  for (const auto& script : webview->take_evaluated_scripts()) {
    std::smatch match;
    if (!std::regex_search(script, match, emit)) continue;
    PageEvent event{nlohmann::json::parse(match[1].str()).get<std::string>(),
                    nlohmann::json::parse(match[2].str()),
                    {}};
    // An empty bracket leaves `ids` empty; otherwise the digits are rewrapped, so "3,4" is parsed
    // as [3,4].
    if (match[3].length() > 0) {
      event.ids =
          nlohmann::json::parse("[" + match[3].str() + "]").get<std::vector<std::uint32_t>>();
    }
    out.push_back(std::move(event));
  }
  return out;
}

}  // namespace arvel::testing
