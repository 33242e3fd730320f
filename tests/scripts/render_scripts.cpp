// Prints the rendered page scripts as one JSON object, for the page tests run by Node.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scripts/event_scripts.h"
#include "core/scripts/initialization_scripts.h"
#include "core/scripts/script_assembly.h"
#include "core/scripts/template.h"

namespace {

namespace scripts = arvel::scripts;

// A key of the form the application draws (20 characters of the Z85 alphabet).
constexpr const char* k_invoke_key = "k3Y.z85-Key:+=^!/*?&";

// Unwraps a render result, or prints its error to standard error and ends the program with status
// 1, so a broken script fails before any JSON is printed.
std::string must(scripts::RenderResult result) {
  if (!result) {
    std::fprintf(stderr, "render_scripts: %s\n", result.error().c_str());
    std::exit(1);
  }
  return std::move(*result);
}

// The keys are camelCase for the JavaScript side; order is kept, since the tests compare the list
// in order.
nlohmann::json script_list(const std::vector<arvel::runtime::InitializationScript>& list) {
  auto out = nlohmann::json::array();
  for (const auto& script : list) {
    out.push_back({{"script", script.script}, {"forMainFrameOnly", script.for_main_frame_only}});
  }
  return out;
}

// One webview whose labels are both "main", over http, unfrozen, brownfield, without zoom hotkeys,
// with three plugin scripts each flagged true.
scripts::AssemblyInput plain_webview() {
  return {
      .window_label = "main",
      .webview_label = "main",
      .invoke_script = scripts::invoke_script(k_invoke_key),
      .freeze_prototype = false,
      .pattern = {{"pattern", "brownfield"}},
      .use_https_scheme = false,
      .invoke_key = k_invoke_key,
      .plugin_scripts = {{scripts::path_script(), true},
                         {scripts::event_plugin_script(), true},
                         {scripts::drag_script(), true}},
      .plugin_global_api_scripts = {},
      .webview_scripts = {},
      .zoom_hotkeys_enabled = false,
  };
}

// Only the pattern and key are set; every other bundle field keeps its default.
std::string bundle_with_pattern(nlohmann::json pattern) {
  return must(scripts::bundle_script({.pattern = std::move(pattern), .invoke_key = k_invoke_key}));
}

}  // namespace

int main() {
  nlohmann::json out;
  out["invokeKey"] = k_invoke_key;

  auto plain = scripts::assemble_initialization_scripts(plain_webview());
  // On failure the error is wrapped back into a result so `must` prints it and exits; on success
  // the list is used.
  if (!plain) must(std::unexpected(plain.error()));
  out["plain"] = script_list(*plain);

  // A reference into `out`, so each assignment below lands under "scripts".
  nlohmann::json& named = out["scripts"];
  named["bootstrap"] = scripts::bootstrap_script();
  named["invoke"] = scripts::invoke_script(k_invoke_key);
  named["core"] = must(scripts::core_script("http", k_invoke_key));
  named["path"] = scripts::path_script();
  named["eventPlugin"] = scripts::event_plugin_script();
  named["drag"] = scripts::drag_script();
  named["print"] = scripts::print_script();
  named["zoom"] = must(scripts::zoom_hotkeys_script());
  named["bundleFrozen"] = must(scripts::bundle_script({.freeze_prototype = true,
                                                       .pattern = {{"pattern", "brownfield"}},
                                                       .invoke_key = k_invoke_key}));
  // Each pattern value is stored under its own key; "greenfield" goes under "bundleUnknown".
  named["bundleIsolation"] = bundle_with_pattern({{"pattern", "isolation"}});
  named["bundleError"] = bundle_with_pattern({{"pattern", "error"}});
  named["bundleUnknown"] = bundle_with_pattern({{"pattern", "greenfield"}});

  // Labels that need escaping in a JSON string literal.
  const std::string window_label = "win\"dow\\1";
  // The C++ escapes leave the text it's \"quoted", holding an apostrophe, a backslash and two
  // double quotes.
  const std::string webview_label = "it's \\\"quoted\"";
  out["quotedMetadata"] = {{"windowLabel", window_label},
                           {"webviewLabel", webview_label},
                           {"script", must(scripts::metadata_script(window_label, webview_label))}};

  // Values rendered into a template, with and without freezing.
  const std::vector<nlohmann::json> values = {
      "macos",
      "it's",
      "back\\slash and \\' both",
      "line\nbreak \u2028 and \"quotes\" ''",
      nlohmann::json::parse(R"({"a":[1,"x'y",{"b":null}],"c":"\\'"})"),
      nullptr,
      -1.5,
  };
  // Each value is rendered twice, unfrozen then frozen, so seven values give fourteen entries.
  auto& rendered = out["values"];
  for (const auto& value : values) {
    for (const bool freeze : {false, true}) {
      rendered.push_back({{"value", value},
                          {"freeze", freeze},
                          {"expression", must(scripts::Template("__TEMPLATE_value__")
                                                  .value("value", value)
                                                  .render({.freeze = freeze}))}});
    }
  }

  // Two listeners of "demo" and one of "other"; an emission to ids 2, 9 (unknown) and 1.
  const nlohmann::json any = {{"kind", "Any"}};
  // Three listen scripts in order; each call passes a distinct pair of numbers after the target.
  out["listen"] = {
      must(scripts::listen_script("demo", any, 1, 101)),
      must(scripts::listen_script("demo", {{"kind", "Window"}, {"label", "main"}}, 2, 102)),
      must(scripts::listen_script("other", any, 3, 103))};
  const std::vector<std::uint32_t> ids = {2, 9, 1};
  // The payload is passed as already serialized JSON text; id 9 belongs to no listener above.
  out["emit"] = must(scripts::emit_script("demo", R"({"n":1,"s":"it's"})", ids));

  // The whole object is printed as one compact line on standard output.
  std::puts(out.dump().c_str());
}
