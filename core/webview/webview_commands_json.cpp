/*
 * Builds the two-key JSON reference to a web view that get_all_webviews answers.
 */
#include "core/webview/webview_commands_json.h"

namespace arvel::webview_commands {

json::Value webview_ref_json(const Webview& webview) {
  return json::Value{{"window_label", webview.window_label()}, {"label", webview.label()}};
}

}  // namespace arvel::webview_commands
