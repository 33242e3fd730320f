#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "runtime/platform/menu.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/status_item.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// What the application shows of itself besides its windows, as last set: the dock's state, the
// badge and the progress indicator.
struct DockState {
  ActivationPolicy activation_policy = ActivationPolicy::Regular;
  bool visible = true;
  std::optional<std::int64_t> badge_count;
  // The badge text: the label given, or the decimal text of the count.
  std::optional<std::string> badge_label;
  ProgressBarStatus progress_bar;
};

// The application's chrome: showing and hiding it, its appearance, the dock and badge, menus and
// status items. Main thread only.
class AppChrome {
 public:
  virtual ~AppChrome() = default;

  // The application's identifier from its configuration ("io.arvel.mendrix"), set once at
  // start: a shell names the application to the desktop by it. This base ignores it.
  virtual void set_application_id(const std::string& id) { (void)id; }

  virtual void show_application() = 0;
  virtual void hide_application() = 0;
  // The application-wide appearance; none follows the system.
  virtual void set_theme(std::optional<Theme> theme) = 0;

  // The dock, badge and progress indicator. This base keeps what was set for `dock()` to report;
  // a shell that can show them overrides these and calls the base first.
  virtual void set_activation_policy(ActivationPolicy policy);
  virtual void set_dock_visibility(bool visible);
  // The badge shows the count's decimal text; none clears it.
  virtual void set_badge_count(std::optional<std::int64_t> count);
  virtual void set_badge_label(std::optional<std::string> label);
  virtual void set_progress_bar(ProgressBarStatus status);
  [[nodiscard]] const DockState& dock() const { return m_dock; }

  // Menus (runtime/platform/menu.h). `handlers` are set once, before the loop runs. The
  // application menu shows in every window that has no menu of its own; null removes it.
  virtual void set_menu_handlers(MenuHandlers handlers) = 0;
  virtual void set_application_menu(MenuNodePtr menu) = 0;
  // Pops `menu` up over `window` as a context menu: at `position` (physical pixels from the
  // content area's top-left corner) or at the pointer; returns without waiting for a choice.
  virtual void popup_menu(NativeWindow& window, MenuNodePtr menu,
                          std::optional<PhysicalPosition<double>> position) = 0;

  // Status items (runtime/platform/status_item.h). `on_event` receives the item's pointer events
  // on the main thread. A failure carries the shell's text.
  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeStatusItem>, std::string>
  create_status_item(StatusItemAttributes attributes, StatusItemEventHandler on_event) = 0;

 private:
  DockState m_dock;
};

}  // namespace arvel::runtime::platform
