#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A status area of the test's own on the session bus: it owns the StatusNotifierWatcher name,
// takes the items' registrations, says a host is there, reads an item's properties and menu and
// clicks them as a desktop's tray would. It serves the bus on a thread of its own, so that it
// answers while the test's thread waits or runs a program's loop; its calls wait for their answer
// (up to five seconds) on the calling thread. Needs a private session bus (desktop-session).
namespace arvel::testing {

class StatusNotifierHost {
 public:
  // Where a registered item lives.
  struct Item {
    std::string service;  // a bus name
    std::string path;     // the item's object path
    friend bool operator==(const Item&, const Item&) = default;
  };
  // One entry of an item's menu as dbusmenu's GetLayout describes it; absent properties take
  // the protocol's defaults.
  struct MenuEntry {
    int id = 0;
    std::string type;  // "standard" or "separator"
    std::string label;
    bool enabled = true;
    bool visible = true;
    std::string toggle_type;
    int toggle_state = -1;
    std::string icon_name;
    std::size_t icon_data_size = 0;
    std::vector<std::vector<std::string>> shortcut;
    std::string children_display;
    std::vector<MenuEntry> children;
    // The first entry below this one (depth first) with that label, or null.
    [[nodiscard]] const MenuEntry* find(const std::string& label) const;
  };
  struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
  };

  // Connects to the session bus (fails the test when there is none).
  StatusNotifierHost();
  ~StatusNotifierHost();
  StatusNotifierHost(const StatusNotifierHost&) = delete;
  StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

  // Takes the watcher's name; true once the bus says it is ours.
  bool start_watcher();

  // The items registered so far, in order.
  [[nodiscard]] std::vector<Item> items() const;
  // Waits for `count` registrations (counting all since the start).
  bool wait_for_items(std::size_t count, std::chrono::milliseconds timeout);

  // Properties of the StatusNotifierItem interface; nothing when the call fails.
  [[nodiscard]] std::optional<std::string> string_property(const Item& item, const char* name);
  [[nodiscard]] std::optional<bool> bool_property(const Item& item, const char* name);
  [[nodiscard]] std::optional<std::vector<Pixmap>> icon_pixmaps(const Item& item);
  // The title of the ToolTip property ((sa(iiay)ss): the third member).
  [[nodiscard]] std::optional<std::string> tooltip_title(const Item& item);

  // Calls a method of the item ("Activate", "SecondaryActivate", "ContextMenu" with x, y).
  bool call(const Item& item, const char* method, int x, int y);

  // The item's menu at `menu_path` (from its "Menu" property) as GetLayout gives it.
  [[nodiscard]] std::optional<MenuEntry> menu_layout(const Item& item,
                                                     const std::string& menu_path);
  // Sends dbusmenu's Event(id, "clicked", ...), as a host does when an entry is chosen.
  bool click_menu_entry(const Item& item, const std::string& menu_path, int id);

  // Whether a peer owns the bus name `name` (an item's name goes with the item).
  [[nodiscard]] bool has_owner(const std::string& name);

  // Names of the signals items sent since the last call ("NewToolTip", "LayoutUpdated", ...).
  [[nodiscard]] std::vector<std::string> take_signals();
  // Waits until a signal with `name` arrived (and takes the signals received so far).
  bool wait_for_signal(const std::string& name, std::chrono::milliseconds timeout);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace arvel::testing
