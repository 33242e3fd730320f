#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/dpi.h"
#include "runtime/platform/menu.h"
#include "runtime/platform/types.h"

// The status-bar icon layer: icons in the system's status area (a tray), each with an optional
// menu, title and tooltip, reporting pointer events. Plain data crosses it; a shell presents it.
namespace arvel::runtime::platform {

// What a status item shows and how it behaves.
struct StatusItemAttributes {
  std::string id;
  std::optional<RgbaImage> icon;
  MenuNodePtr menu;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<std::string> temp_dir_path;
  bool icon_as_template = false;
  bool menu_on_left_click = true;
  bool visible = true;
};

// A pointer event over a status item.
struct StatusItemEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };
  Kind kind = Kind::Click;
  std::string id;
  PhysicalPosition<double> position;
  PhysicalRect rect;
  Button button = Button::Left;
  ButtonState button_state = ButtonState::Up;
};

// One status item. Main thread only; dropping the last reference removes it from the status area.
class NativeStatusItem {
 public:
  virtual ~NativeStatusItem() = default;
  [[nodiscard]] virtual const StatusItemAttributes& attributes() const = 0;
  virtual void set_icon(std::optional<RgbaImage> icon) = 0;
  virtual void set_menu(MenuNodePtr menu) = 0;
  virtual void set_tooltip(std::optional<std::string> tooltip) = 0;
  virtual void set_title(std::optional<std::string> title) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void set_temp_dir_path(std::optional<std::string> path) = 0;
  virtual void set_icon_as_template(bool as_template) = 0;
  virtual void set_menu_on_left_click(bool on_left) = 0;
};

using StatusItemEventHandler = std::function<void(StatusItemEvent)>;

// The next id of the layer's process-wide counter, as decimal text ("1", "2", ...), for items
// built without an id of their own.
[[nodiscard]] std::string next_status_item_id();

}  // namespace arvel::runtime::platform
