// Prints the command declarations of the core command sets as the bindings generator reads them
// (core/app/command_manifest.h), for the check of the page API's calls against them.
#include <cstdio>

#include "core/app/app_plugin.h"
#include "core/app/command_manifest.h"
#include "core/event/event_plugin.h"
#include "core/image/image_plugin.h"
#include "core/menu/menu_plugin.h"
#include "core/path/path_plugin.h"
#include "core/resources/resources_plugin.h"
#include "core/tray/tray_plugin.h"
#include "core/webview/webview_plugin.h"
#include "core/window/window_plugin.h"

int main() {
  const auto manifest = arvel::command_manifest(
      {arvel::make_window_plugin(), arvel::make_webview_plugin(), arvel::make_app_plugin(),
       arvel::make_event_plugin(), arvel::make_path_plugin(), arvel::make_image_plugin(),
       arvel::make_resources_plugin(), arvel::make_menu_plugin(), arvel::make_tray_plugin()});
  std::fputs(manifest.c_str(), stdout);
  return 0;
}
