#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app/app_handle.h"
#include "core/app/run_event.h"
#include "core/resources/resource.h"
#include "runtime/platform/status_item.h"
#include "utils/image/image.h"

namespace arvel {

class TrayIcon;

// Called with the tray and each of its pointer events, on the main thread.
using TrayIconHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

// An icon in the system's status area. Cheap to copy; copies share state. The native status item
// lives on the main thread: every change is run there (posted and waited for from other threads),
// and it is removed from the status area when the last copy goes. As a resource, closing it also
// takes it out of the application's tray list.
class TrayIcon final : public Resource {
 public:
  [[nodiscard]] const std::string& id() const;
  // Its id in the application-wide resource table.
  [[nodiscard]] ResourceId rid() const;
  [[nodiscard]] const AppHandle& app_handle() const;

  // `nullopt` removes the icon; an image whose byte count does not match its size fails with
  // `BadTrayIcon`.
  Result<void> set_icon(std::optional<Image> icon) const;
  // The menu's native tree (null removes it).
  Result<void> set_menu(runtime::platform::MenuNodePtr menu) const;
  Result<void> set_tooltip(std::optional<std::string> tooltip) const;
  Result<void> set_title(std::optional<std::string> title) const;
  Result<void> set_visible(bool visible) const;
  Result<void> set_temp_dir_path(std::optional<std::string> path) const;
  Result<void> set_icon_as_template(bool as_template) const;
  Result<void> set_show_menu_on_left_click(bool on_left) const;
  // What the status item shows now.
  [[nodiscard]] Result<runtime::platform::StatusItemAttributes> attributes() const;

  // Takes the tray out of the tray list; the status item goes with the last copy.
  void close() override;
  [[nodiscard]] std::string name() const override { return "TrayIcon"; }

  friend bool operator==(const TrayIcon& a, const TrayIcon& b) { return a.m_inner == b.m_inner; }

 private:
  friend class TrayIconBuilder;
  struct Inner;
  explicit TrayIcon(std::shared_ptr<Inner> inner) : m_inner(std::move(inner)) {}

  template <typename Change>
  Result<void> change(Change change) const;

  std::shared_ptr<Inner> m_inner;
};

// Builds a tray icon: `build` creates the status item on the main thread, stores the handler
// under the tray's id, and adds the tray to the application-wide resource table and to the
// application's tray list. Every tray is a resource, whoever built it.
class TrayIconBuilder {
 public:
  // `id` empty: the next id of the status-bar layer's counter.
  explicit TrayIconBuilder(std::string id = {});

  TrayIconBuilder& icon(Image icon);
  TrayIconBuilder& menu(runtime::platform::MenuNodePtr menu);
  TrayIconBuilder& tooltip(std::string tooltip);
  TrayIconBuilder& title(std::string title);
  TrayIconBuilder& temp_dir_path(std::string path);
  TrayIconBuilder& icon_as_template(bool as_template);
  TrayIconBuilder& show_menu_on_left_click(bool on_left);
  TrayIconBuilder& on_tray_icon_event(TrayIconHandler handler);

  [[nodiscard]] const std::string& id() const { return m_attributes.id; }
  Result<TrayIcon> build(const AppHandle& app);

 private:
  runtime::platform::StatusItemAttributes m_attributes;
  std::optional<Image> m_icon;
  TrayIconHandler m_handler;
};

// The JSON form pages receive: {"type", "id", "position": {"x", "y"}, "rect": {"position",
// "size"}, "button" (Click and DoubleClick), "buttonState" (Click)}.
[[nodiscard]] json::Value tray_icon_event_json(const TrayIconEvent& event);

}  // namespace arvel
