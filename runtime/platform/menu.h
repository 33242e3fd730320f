#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/platform/types.h"

// The native menu layer's model: menus and their items as plain data that every shell presents
// the same way. Nodes are shared (an item may sit in several menus, the application menu shows in
// every window) and are created, changed and read on the main thread only; a shell observes the
// trees it presents through `MenuObserver` and redraws them.
namespace arvel::runtime::platform {

enum class MenuNodeKind { Menu, Submenu, Normal, Check, Icon, Predefined };

enum class PredefinedAction {
  Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, Fullscreen, Hide,
  HideOthers, ShowAll, CloseWindow, Quit, About, Services,
};

// System images an icon item or a submenu can show instead of pixels.
enum class NativeIcon {
  Add, Advanced, Bluetooth, Bookmarks, Caution, ColorPanel, ColumnView, Computer, EnterFullScreen,
  Everyone, ExitFullScreen, FlowView, Folder, FolderBurnable, FolderSmart, FollowLinkFreestanding,
  FontPanel, GoLeft, GoRight, Home, IChatTheater, IconView, Info, InvalidDataFreestanding,
  LeftFacingTriangle, ListView, LockLocked, LockUnlocked, MenuMixedState, MenuOnState, MobileMe,
  MultipleDocuments, Network, Path, PreferencesGeneral, QuickLook, RefreshFreestanding, Refresh,
  Remove, RevealFreestanding, RightFacingTriangle, Share, Slideshow, SmartBadge, StatusAvailable,
  StatusNone, StatusPartiallyAvailable, StatusUnavailable, StopProgressFreestanding, StopProgress,
  TrashEmpty, TrashFull, User, UserAccounts, UserGroup, UserGuest,
};

// What the About item shows.
struct AboutMetadata {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::optional<RgbaImage> icon;
  friend bool operator==(const AboutMetadata&, const AboutMetadata&) = default;
};

// The keyboard event property ("ctrlKey") that a page sees set while the platform's command key
// is held: the shells here press Command as Control.
inline constexpr std::string_view k_command_key_event_property = "ctrlKey";

// A key with modifiers. "Command" (and "Cmd", "Super", "Meta") is the platform's command key,
// which the shells here press as Control; "Control" is a modifier of its own beside it.
struct Accelerator {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool command = false;
  // The key's canonical name: "A".."Z", "0".."9", "F1".."F24", or a named key ("Space", "Enter",
  // "Tab", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
  // "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Plus", "Minus", "Equal", "Comma",
  // "Period", "Slash", "Backslash", "Semicolon", "Quote", "Backquote", "BracketLeft",
  // "BracketRight").
  std::string key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;

  // Modifier and key names joined with "+" ("CmdOrCtrl+Shift+Z", "Alt+F4", "Command+Option+H",
  // any letter case); nothing when the text is not an accelerator.
  [[nodiscard]] static std::optional<Accelerator> parse(std::string_view text);
  // "Command+Shift+Z": the modifiers in a fixed order, then the key.
  [[nodiscard]] std::string to_string() const;
};

using MenuIcon = std::variant<std::monostate, RgbaImage, NativeIcon>;

class MenuNode;
using MenuNodePtr = std::shared_ptr<MenuNode>;

// A menu, a submenu or an item. Main thread only.
class MenuNode : public std::enable_shared_from_this<MenuNode> {
 public:
  // `id` empty: a fresh id from the layer's counter ("1", "2", ...).
  static MenuNodePtr create(MenuNodeKind kind, std::string id = {});
  static MenuNodePtr predefined(PredefinedAction action, std::optional<std::string> text,
                                std::optional<AboutMetadata> about);

  [[nodiscard]] MenuNodeKind kind() const { return m_kind; }
  [[nodiscard]] const std::string& id() const { return m_id; }

  // Text as given (a "&" marks a mnemonic); `display_text` without the marks.
  [[nodiscard]] const std::string& text() const { return m_text; }
  [[nodiscard]] std::string display_text() const;
  void set_text(std::string text);
  [[nodiscard]] bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled);
  [[nodiscard]] bool checked() const { return m_checked; }
  void set_checked(bool checked);
  [[nodiscard]] const std::optional<Accelerator>& accelerator() const { return m_accelerator; }
  void set_accelerator(std::optional<Accelerator> accelerator);
  [[nodiscard]] const MenuIcon& icon() const { return m_icon; }
  void set_icon(MenuIcon icon);
  [[nodiscard]] std::optional<PredefinedAction> action() const { return m_action; }
  [[nodiscard]] const std::optional<AboutMetadata>& about() const { return m_about; }

  // Children of a menu or submenu, in order. `insert` fails past the end; `remove` when the node
  // is not a child. Failures carry the layer's text.
  [[nodiscard]] const std::vector<MenuNodePtr>& children() const { return m_children; }
  std::expected<void, std::string> insert(MenuNodePtr child, std::size_t position);
  std::expected<void, std::string> append(MenuNodePtr child);
  std::expected<void, std::string> remove(const MenuNode& child);
  MenuNodePtr remove_at(std::size_t position);

 private:
  MenuNode(MenuNodeKind kind, std::string id) : m_kind(kind), m_id(std::move(id)) {}
  void changed();

  MenuNodeKind m_kind;
  std::string m_id;
  std::string m_text;
  bool m_enabled = true;
  bool m_checked = false;
  std::optional<Accelerator> m_accelerator;
  MenuIcon m_icon;
  std::optional<PredefinedAction> m_action;
  std::optional<AboutMetadata> m_about;
  std::vector<MenuNodePtr> m_children;
};

// Told (on the main thread) after any node changed, so that a shell redraws what it presents.
// One per process: the shell of the running event loop.
class MenuObserver {
 public:
  virtual ~MenuObserver() = default;
  virtual void menu_changed(const MenuNode& node) = 0;
};
void set_menu_observer(MenuObserver* observer);
// Further observers, told after the shell's: presenters of menus outside the shell's widgets,
// such as a status item's menu exported over D-Bus. Main thread only.
void add_menu_observer(MenuObserver* observer);
void remove_menu_observer(MenuObserver* observer);

// The running application's name as the layer reports it in predefined texts ("Quit " + name);
// empty until the application sets it. Set on the main thread, before menus are made.
void set_application_name(std::string name);
[[nodiscard]] const std::string& application_name();

// The text and accelerator the layer gives a predefined item created without its own text, as on
// the product's home platform; `app_name` stands in the About, Hide and Quit texts.
[[nodiscard]] std::string predefined_text(PredefinedAction action, std::string_view app_name);
[[nodiscard]] std::optional<Accelerator> predefined_accelerator(PredefinedAction action);

// What the menus ask of the program: an activated item's id (any item but predefined ones, which
// act by themselves), and the Quit action, which ends the program as the system's quit does.
struct MenuHandlers {
  std::function<void(const std::string& id)> activated;
  std::function<void()> quit;
};

}  // namespace arvel::runtime::platform
