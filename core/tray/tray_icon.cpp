/*
 * Tray icons share one Inner per icon, holding the id, the application handle, the resource id and
 * the native status item, which is only read or changed on the main thread. Every setter goes
 * through `change`, which hops to the main thread with its own copy of the Inner pointer and fails
 * once the item is gone. `TrayIconBuilder::build` converts the icon, then creates the item on the
 * main thread with a callback that posts pointer events to the event loop. It then registers the
 * handler, the resource-table entry and the tray-list entry, in that order. `tray_icon_event_json`
 * turns those events into the JSON that pages receive.
 */
#include "core/tray/tray_icon.h"

#include <atomic>

#include "core/app/main_thread_call.h"
#include "core/manager/app_manager.h"
#include "core/manager/tray_manager.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/runtime_context.h"
#include "utils/image/rgba_icon.h"
#include "utils/try.h"

namespace arvel {

namespace platform = runtime::platform;

// Shared by every copy of a TrayIcon and by the closures that `change` and `attributes` post, so
// it is destroyed only when the last of them goes.
struct TrayIcon::Inner {
  Inner(std::string id, AppHandle app) : id(std::move(id)), app(std::move(app)) {}
  // The status item leaves the status area on the main thread.
  ~Inner() {
    if (!item) return;
    // Off the main thread the item is moved into the posted call, so its last reference is dropped
    // there; the posting result is ignored, as a destructor has no way to report it.
    if (app.runtime().is_main_thread()) {
      item.reset();
      return;
    }
    (void)app.run_on_main_thread([item = std::move(item)]() mutable { item.reset(); });
  }
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;

  std::string id;
  AppHandle app;
  // Zero until `build` stores the resource-table id; atomic so that reads from other threads see
  // the stored value.
  std::atomic<ResourceId> rid{0};
  std::shared_ptr<platform::NativeStatusItem> item;  // main thread only
};

namespace {

// An absent icon converts to an empty optional, which `set_icon` passes on to remove the icon; a
// conversion failure becomes `BadTrayIcon` carrying the converter's text.
Result<std::optional<platform::RgbaImage>> to_native(std::optional<Image> icon) {
  if (!icon) return std::optional<platform::RgbaImage>();
  auto converted = to_rgba_icon(*icon);
  if (!converted) return std::unexpected(error::BadTrayIcon{converted.error()});
  return std::optional<platform::RgbaImage>(
      platform::RgbaImage{std::move(converted->rgba), converted->width, converted->height});
}

// Kinds, buttons and states carry over by number through `static_cast`, so the platform enums and
// `TrayIconEvent`'s enums must keep the same order.
TrayIconEvent from_native(const platform::StatusItemEvent& e) {
  TrayIconEvent out;
  out.kind = static_cast<TrayIconEvent::Kind>(e.kind);
  out.id = e.id;
  out.position = e.position;
  out.rect = runtime::Rect{runtime::Position{e.rect.position}, runtime::Size{e.rect.size}};
  out.button = static_cast<TrayIconEvent::Button>(e.button);
  out.button_state = static_cast<TrayIconEvent::ButtonState>(e.button_state);
  return out;
}

}  // namespace

const std::string& TrayIcon::id() const {
  return m_inner->id;
}
ResourceId TrayIcon::rid() const {
  return m_inner->rid.load();
}
const AppHandle& TrayIcon::app_handle() const {
  return m_inner->app;
}

template <typename Change>
Result<void> TrayIcon::change(Change change) const {
  // The closure holds its own copy of the Inner pointer, so the Inner stays alive while it runs;
  // `change` is captured by reference because the call finishes before this method returns.
  return call_on_main_thread(app_handle().runtime(), [inner = m_inner, &change]() -> Result<void> {
    // A null item fails with a Tray error instead of being dereferenced.
    if (!inner->item) return std::unexpected(error::Tray{"the tray icon was removed"});
    change(*inner->item);
    return {};
  });
}

Result<void> TrayIcon::set_icon(std::optional<Image> icon) const {
  // The image is converted on the calling thread, so a bad image fails before any main-thread call
  // is made.
  auto native = ARVEL_TRY(to_native(std::move(icon)));
  return change([&](platform::NativeStatusItem& item) { item.set_icon(std::move(native)); });
}
Result<void> TrayIcon::set_menu(platform::MenuNodePtr menu) const {
  return change([&](platform::NativeStatusItem& item) { item.set_menu(std::move(menu)); });
}
Result<void> TrayIcon::set_tooltip(std::optional<std::string> tooltip) const {
  return change([&](platform::NativeStatusItem& item) { item.set_tooltip(std::move(tooltip)); });
}
Result<void> TrayIcon::set_title(std::optional<std::string> title) const {
  return change([&](platform::NativeStatusItem& item) { item.set_title(std::move(title)); });
}
Result<void> TrayIcon::set_visible(bool visible) const {
  return change([&](platform::NativeStatusItem& item) { item.set_visible(visible); });
}
Result<void> TrayIcon::set_temp_dir_path(std::optional<std::string> path) const {
  return change([&](platform::NativeStatusItem& item) { item.set_temp_dir_path(std::move(path)); });
}
Result<void> TrayIcon::set_icon_as_template(bool as_template) const {
  return change([&](platform::NativeStatusItem& item) { item.set_icon_as_template(as_template); });
}
Result<void> TrayIcon::set_show_menu_on_left_click(bool on_left) const {
  return change([&](platform::NativeStatusItem& item) { item.set_menu_on_left_click(on_left); });
}

// Reads the attributes on the main thread, with the same removed-item check as `change`.
Result<platform::StatusItemAttributes> TrayIcon::attributes() const {
  return call_on_main_thread(app_handle().runtime(),
                             [inner = m_inner]() -> Result<platform::StatusItemAttributes> {
                               if (!inner->item)
                                 return std::unexpected(error::Tray{"the tray icon was removed"});
                               return inner->item->attributes();
                             });
}

// Removes the entry by id from the application's tray list and ignores whether anything was
// removed; the native item stays until the last holder of the Inner lets go.
void TrayIcon::close() {
  (void)app_handle().manager().trays().remove_by_id(id());
}

// --- TrayIconBuilder ---

TrayIconBuilder::TrayIconBuilder(std::string id) {
  // An empty id takes the next id from the status-bar counter instead.
  m_attributes.id = id.empty() ? platform::next_status_item_id() : std::move(id);
}

TrayIconBuilder& TrayIconBuilder::icon(Image icon) {
  m_icon = std::move(icon);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(platform::MenuNodePtr menu) {
  m_attributes.menu = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::tooltip(std::string tooltip) {
  m_attributes.tooltip = std::move(tooltip);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::title(std::string title) {
  m_attributes.title = std::move(title);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::temp_dir_path(std::string path) {
  m_attributes.temp_dir_path = std::move(path);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::icon_as_template(bool as_template) {
  m_attributes.icon_as_template = as_template;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on_left) {
  m_attributes.menu_on_left_click = on_left;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconHandler handler) {
  m_handler = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const AppHandle& app) {
  // The icon is converted first, so a bad image fails before anything is created or registered.
  auto native_icon = ARVEL_TRY(to_native(std::move(m_icon)));
  m_attributes.icon = std::move(native_icon);
  // The Inner exists before the item so that the item can be stored in it once the main thread
  // hands it back.
  auto inner = std::make_shared<TrayIcon::Inner>(m_attributes.id, app);

  // Pointer events reach the application as tray event-loop messages, as menu activations do.
  auto created = call_on_main_thread(
      app.runtime(), [&]() -> Result<std::shared_ptr<platform::NativeStatusItem>> {
        // The event callback captures the runtime by value and not the Inner, so it holds no
        // reference to the tray; each event is wrapped as a TrayIconEvent message and the send
        // result is ignored.
        auto item = app.runtime().context()->shell().chrome().create_status_item(
            std::move(m_attributes), [runtime = app.runtime()](platform::StatusItemEvent event) {
              (void)runtime.send_event(
                  EventLoopMessage{event_loop_messages::TrayIconEvent{from_native(event)}});
            });
        if (!item) return std::unexpected(error::Tray{item.error()});
        return std::move(*item);
      });
  // On failure nothing has been registered yet, and the Inner is dropped with a null item.
  if (!created) return std::unexpected(std::move(created.error()));
  inner->item = std::move(*created);

  TrayIcon tray(std::move(inner));
  // The handler is stored under the id only when one was given, before the tray is added to the
  // resource table and the tray list.
  if (m_handler) app.manager().trays().set_handler(tray.id(), std::move(m_handler));
  // The table gets its own TrayIcon sharing the same Inner; the id it returns is written into that
  // Inner, so the returned tray and every later copy report it.
  tray.m_inner->rid = app.manager().resources_table().add(std::make_shared<TrayIcon>(tray));
  app.manager().trays().add(tray);
  return tray;
}

json::Value tray_icon_event_json(const TrayIconEvent& event) {
  // Each array is indexed by the enum's numeric value, so the string order must match the enums: a
  // Click with the Left button and Up state gives type "Click", button "Left" and buttonState
  // "Up".
  static constexpr const char* k_kinds[] = {"Click", "DoubleClick", "Enter", "Move", "Leave"};
  static constexpr const char* k_buttons[] = {"Left", "Right", "Middle"};
  static constexpr const char* k_states[] = {"Up", "Down"};
  // Rect positions and sizes are tagged with their variant, for example {"Physical": {"x": 10,
  // "y": 20}}, while the top-level position is written as plain x and y.
  auto position_json = [](const runtime::Position& p) {
    if (const auto* physical = std::get_if<runtime::PhysicalPosition<std::int32_t>>(&p.value)) {
      return json::Value{{"Physical", {{"x", physical->x}, {"y", physical->y}}}};
    }
    const auto& logical = std::get<runtime::LogicalPosition>(p.value);
    return json::Value{{"Logical", {{"x", logical.x}, {"y", logical.y}}}};
  };
  auto size_json = [](const runtime::Size& s) {
    if (const auto* physical = std::get_if<runtime::PhysicalSize<std::uint32_t>>(&s.value)) {
      return json::Value{{"Physical", {{"width", physical->width}, {"height", physical->height}}}};
    }
    const auto& logical = std::get<runtime::LogicalSize>(s.value);
    return json::Value{{"Logical", {{"width", logical.width}, {"height", logical.height}}}};
  };
  json::Value out;
  out["type"] = k_kinds[static_cast<int>(event.kind)];
  out["id"] = event.id;
  out["position"] = {{"x", event.position.x}, {"y", event.position.y}};
  out["rect"] = {{"position", position_json(event.rect.position)},
                 {"size", size_json(event.rect.size)}};
  // Enter, Move and Leave events carry no button; DoubleClick carries a button but no button
  // state.
  if (event.kind == TrayIconEvent::Kind::Click || event.kind == TrayIconEvent::Kind::DoubleClick) {
    out["button"] = k_buttons[static_cast<int>(event.button)];
  }
  if (event.kind == TrayIconEvent::Kind::Click) {
    out["buttonState"] = k_states[static_cast<int>(event.button_state)];
  }
  return out;
}

}  // namespace arvel
