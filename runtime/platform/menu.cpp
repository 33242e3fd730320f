/*
 * Holds the menu model's logic: parsing and printing accelerators, creating nodes and editing
 * their trees, telling observers of changes, and the texts and accelerators of predefined items.
 * Each setter and each successful tree edit calls `changed`, which tells the shell's observer
 * first and then the further observers. Nodes created without an id take one from a process-wide
 * counter. A predefined item's default text uses the About name or else `application_name()`, so
 * the name must be set before such items are made.
 */
#include "runtime/platform/menu.h"
#include "runtime/platform/status_item.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arvel::runtime::platform {
namespace {

// Ids for nodes created without one; the first is "1".
std::atomic<std::uint64_t> g_next_id{1};
// The shell's observer; null tells no one.
std::atomic<MenuObserver*> g_observer{nullptr};

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps `std::tolower` defined for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Named keys: accepted spellings (lower case) and the canonical name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> k_named_keys = {{
    {"space", "Space"},           {"enter", "Enter"},         {"return", "Enter"},
    {"tab", "Tab"},               {"escape", "Escape"},       {"esc", "Escape"},
    {"backspace", "Backspace"},   {"delete", "Delete"},       {"del", "Delete"},
    {"insert", "Insert"},         {"home", "Home"},           {"end", "End"},
    {"pageup", "PageUp"},         {"pagedown", "PageDown"},   {"up", "ArrowUp"},
    {"arrowup", "ArrowUp"},       {"down", "ArrowDown"},      {"arrowdown", "ArrowDown"},
    {"left", "ArrowLeft"},        {"arrowleft", "ArrowLeft"}, {"right", "ArrowRight"},
    {"arrowright", "ArrowRight"}, {"plus", "Plus"},           {"+", "Plus"},
    {"minus", "Minus"},           {"-", "Minus"},             {"equal", "Equal"},
    {"=", "Equal"},               {"comma", "Comma"},         {",", "Comma"},
    {"period", "Period"},         {".", "Period"},            {"slash", "Slash"},
    {"/", "Slash"},               {"backslash", "Backslash"}, {"semicolon", "Semicolon"},
    {"quote", "Quote"},           {"backquote", "Backquote"}, {"bracketleft", "BracketLeft"},
    {"bracketright", "BracketRight"},
}};

// Input is lower-cased first, so matching ignores case, and the forms are tried in order. A single
// letter or digit is upper-cased ("a" gives "A"). Web key codes "KeyA" and "Digit1" come next,
// then F-keys, then the named table.
std::optional<std::string> canonical_key(std::string_view text) {
  const std::string key = lower(text);
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
  }
  // "KeyA" and "Digit1", as web key codes name them.
  if (key.size() == 4 && key.starts_with("key") && std::isalpha(static_cast<unsigned char>(key[3]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[3]))));
  }
  if (key.size() == 6 && key.starts_with("digit") && std::isdigit(static_cast<unsigned char>(key[5]))) {
    return std::string(1, key[5]);
  }
  // "f" plus one or two digits: "f12" gives n = 12 and "F12"; "f0" and "f25" give nothing. A lone
  // "f" was already taken as a letter above.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(key[i]))) return std::nullopt;
      n = n * 10 + (key[i] - '0');
    }
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    return std::nullopt;
  }
  for (const auto& [spelling, name] : k_named_keys) {
    if (key == spelling) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

// --- Accelerator ---

std::optional<Accelerator> Accelerator::parse(std::string_view text) {
  // Splits on "+": every token but the last is a modifier, and the last is the key. For "Ctrl++",
  // the first "+" ends "Ctrl". The second "+" sits at `start` and is the last character, so it
  // becomes the key token "+", which maps to "Plus". For "Ctrl+", the final token is empty and the
  // key lookup fails.
  Accelerator out;
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    // A "+" right after a separator is the Plus key itself ("Ctrl++").
    if (plus == start && plus + 1 == text.size()) plus = std::string_view::npos;
    const std::size_t end = plus == std::string_view::npos ? text.size() : plus;
    tokens.push_back(text.substr(start, end - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (tokens.empty()) return std::nullopt;
  // Unknown modifiers fail the whole parse. A repeated modifier just sets its flag again.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string modifier = lower(tokens[i]);
    if (modifier == "shift") {
      out.shift = true;
    } else if (modifier == "control" || modifier == "ctrl") {
      out.control = true;
    } else if (modifier == "alt" || modifier == "option") {
      out.alt = true;
    } else if (modifier == "command" || modifier == "cmd" || modifier == "super" ||
               modifier == "meta" || modifier == "commandorcontrol" || modifier == "commandorctrl" ||
               modifier == "cmdorctrl" || modifier == "cmdorcontrol") {
      // Every "command or control" spelling sets `command` alone; no spelling sets both flags.
      out.command = true;
    } else {
      return std::nullopt;
    }
  }
  auto key = canonical_key(tokens.back());
  if (!key) return std::nullopt;
  out.key = std::move(*key);
  return out;
}

// The order is fixed, and Alt prints as "Option": parse("shift+cmd+z") prints "Command+Shift+Z".
// `parse` accepts each printed name.
std::string Accelerator::to_string() const {
  std::string out;
  if (command) out += "Command+";
  if (control) out += "Control+";
  if (alt) out += "Option+";
  if (shift) out += "Shift+";
  return out + key;
}

// --- MenuNode ---

MenuNodePtr MenuNode::create(MenuNodeKind kind, std::string id) {
  // Ids given by callers are not checked against generated ones or each other.
  if (id.empty()) id = std::to_string(g_next_id.fetch_add(1));
  // The constructor is private, so `std::make_shared` cannot call it.
  return MenuNodePtr(new MenuNode(kind, std::move(id)));
}

MenuNodePtr MenuNode::predefined(PredefinedAction action, std::optional<std::string> text,
                                 std::optional<AboutMetadata> about) {
  auto node = create(MenuNodeKind::Predefined);
  node->m_action = action;
  node->m_about = std::move(about);
  // The accelerator is set even when a custom text is given.
  node->m_accelerator = predefined_accelerator(action);
  if (text) {
    node->m_text = std::move(*text);
  } else {
    const std::string app =
        node->m_about && node->m_about->name ? *node->m_about->name : application_name();
    node->m_text = predefined_text(action, app);
  }
  return node;
}

std::string MenuNode::display_text() const {
  std::string out;
  // "Save && &Quit" displays as "Save & Quit". A lone "&" at the end is dropped.
  for (std::size_t i = 0; i < m_text.size(); ++i) {
    // "&&" is a literal ampersand; a single "&" marks the next letter as the mnemonic.
    if (m_text[i] == '&') {
      if (i + 1 < m_text.size() && m_text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += m_text[i];
  }
  return out;
}

void MenuNode::set_text(std::string text) {
  m_text = std::move(text);
  // Observers are told even when the value did not change.
  changed();
}
void MenuNode::set_enabled(bool enabled) {
  m_enabled = enabled;
  changed();
}
void MenuNode::set_checked(bool checked) {
  m_checked = checked;
  changed();
}
void MenuNode::set_accelerator(std::optional<Accelerator> accelerator) {
  m_accelerator = std::move(accelerator);
  changed();
}
void MenuNode::set_icon(MenuIcon icon) {
  m_icon = std::move(icon);
  changed();
}

std::expected<void, std::string> MenuNode::insert(MenuNodePtr child, std::size_t position) {
  if (m_kind != MenuNodeKind::Menu && m_kind != MenuNodeKind::Submenu) {
    return std::unexpected("only menus and submenus have items");
  }
  if (!child || child->m_kind == MenuNodeKind::Menu) {
    return std::unexpected("a menu cannot be an item of another menu");
  }
  if (child.get() == this) return std::unexpected("a submenu cannot be an item of itself");
  // A position equal to the size appends. Nothing stops the same node being inserted twice, here
  // or in other menus.
  if (position > m_children.size()) {
    return std::unexpected("position " + std::to_string(position) + " is past the end (" +
                           std::to_string(m_children.size()) + " items)");
  }
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
  changed();
  return {};
}

std::expected<void, std::string> MenuNode::append(MenuNodePtr child) {
  return insert(std::move(child), m_children.size());
}

std::expected<void, std::string> MenuNode::remove(const MenuNode& child) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [&](const MenuNodePtr& c) { return c.get() == &child; });
  // Only the first entry for `child` is removed; other entries for the same node stay.
  if (it == m_children.end()) return std::unexpected("the item is not a child of this menu");
  m_children.erase(it);
  changed();
  return {};
}

MenuNodePtr MenuNode::remove_at(std::size_t position) {
  // Out of range: null, with nothing changed and no one told.
  if (position >= m_children.size()) return nullptr;
  MenuNodePtr removed = std::move(m_children[position]);
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
  changed();
  return removed;
}

namespace {
// Main thread only, as the nodes are.
std::vector<MenuObserver*>& further_observers() {
  static std::vector<MenuObserver*> observers;
  return observers;
}
}  // namespace

void MenuNode::changed() {
  // The shell's observer is told first.
  if (auto* observer = g_observer.load()) observer->menu_changed(*this);
  // A copy: an observer may remove itself or another while it is told.
  const std::vector<MenuObserver*> further = further_observers();
  for (MenuObserver* observer : further) {
    // A further observer removed by an earlier one during this round is skipped. One added during
    // the round is first told on the next change.
    if (std::ranges::find(further_observers(), observer) != further_observers().end()) {
      observer->menu_changed(*this);
    }
  }
}

void set_menu_observer(MenuObserver* observer) { g_observer.store(observer); }

void add_menu_observer(MenuObserver* observer) {
  // Adding one observer twice makes it be told twice per change.
  further_observers().push_back(observer);
}

void remove_menu_observer(MenuObserver* observer) {
  // Removes every entry for the observer.
  std::erase(further_observers(), observer);
}

namespace {
std::string& application_name_slot() {
  // Built on first use, so a read before any set gives an empty name.
  static std::string name;
  return name;
}
}  // namespace

void set_application_name(std::string name) { application_name_slot() = std::move(name); }
const std::string& application_name() { return application_name_slot(); }

std::string next_status_item_id() {
  // A counter of its own, separate from node ids, so status item ids also start at "1".
  static std::atomic<std::uint64_t> next{1};
  return std::to_string(next.fetch_add(1));
}

// --- Predefined items ---

std::string predefined_text(PredefinedAction action, std::string_view app_name) {
  using A = PredefinedAction;
  const std::string app(app_name);
  // A "&" marks the mnemonic letter for `display_text`. Separators have no text.
  switch (action) {
    case A::Separator: return "";
    case A::Copy: return "&Copy";
    case A::Cut: return "Cu&t";
    case A::Paste: return "&Paste";
    case A::SelectAll: return "Select &All";
    case A::Undo: return "Undo";
    case A::Redo: return "Redo";
    case A::Minimize: return "&Minimize";
    case A::Maximize: return "Zoom";
    case A::Fullscreen: return "Toggle Full Screen";
    case A::Hide: return "Hide " + app;
    case A::HideOthers: return "Hide Others";
    case A::ShowAll: return "Show All";
    case A::CloseWindow: return "C&lose Window";
    case A::Quit: return "Quit " + app;
    case A::About: return "About " + app;
    case A::Services: return "Services";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::optional<Accelerator> predefined_accelerator(PredefinedAction action) {
  using A = PredefinedAction;
  // Every predefined accelerator uses Command. HideOthers adds Option (Command+Option+H), Redo
  // adds Shift, and Fullscreen adds Control.
  auto command = [](std::string key, bool shift = false, bool alt = false, bool control = false) {
    Accelerator a;
    a.command = true;
    a.shift = shift;
    a.alt = alt;
    a.control = control;
    a.key = std::move(key);
    return a;
  };
  switch (action) {
    case A::Hide: return command("H");
    case A::HideOthers: return command("H", false, true);
    case A::Quit: return command("Q");
    case A::CloseWindow: return command("W");
    case A::Undo: return command("Z");
    case A::Redo: return command("Z", true);
    case A::Cut: return command("X");
    case A::Copy: return command("C");
    case A::Paste: return command("V");
    case A::SelectAll: return command("A");
    case A::Fullscreen: return command("F", false, false, true);
    case A::Minimize: return command("M");
    // Separator, Maximize, ShowAll, About and Services have no accelerator.
    default: return std::nullopt;
  }
}

}  // namespace arvel::runtime::platform
