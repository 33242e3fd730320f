/*
 * Maps each platform cursor icon to the CSS cursor name that GDK loads by name; several platform
 * icons share one CSS name.
 */
#include "runtime/shells/gtk/cursor_names.h"

namespace arvel::runtime::gtk {

std::string_view cursor_name(platform::CursorIcon icon) {
  using enum platform::CursorIcon;
  // The switch has no default case, so compilers can warn when an enumerator is added without a
  // name here.
  switch (icon) {
    case Default:
      return "default";
    case Crosshair:
      return "crosshair";
    // CSS calls the hand cursor "pointer"; it has no "hand" name.
    case Hand:
      return "pointer";
    // Arrow and Default share a name, so both load the same cursor.
    case Arrow:
      return "default";
    case Move:
      return "move";
    case Text:
      return "text";
    case Wait:
      return "wait";
    case Help:
      return "help";
    case Progress:
      return "progress";
    case NotAllowed:
      return "not-allowed";
    case ContextMenu:
      return "context-menu";
    case Cell:
      return "cell";
    case VerticalText:
      return "vertical-text";
    case Alias:
      return "alias";
    case Copy:
      return "copy";
    case NoDrop:
      return "no-drop";
    case Grab:
      return "grab";
    case Grabbing:
      return "grabbing";
    case AllScroll:
      return "all-scroll";
    case ZoomIn:
      return "zoom-in";
    case ZoomOut:
      return "zoom-out";
    case EResize:
      return "e-resize";
    case NResize:
      return "n-resize";
    case NeResize:
      return "ne-resize";
    case NwResize:
      return "nw-resize";
    case SResize:
      return "s-resize";
    case SeResize:
      return "se-resize";
    case SwResize:
      return "sw-resize";
    case WResize:
      return "w-resize";
    case EwResize:
      return "ew-resize";
    case NsResize:
      return "ns-resize";
    case NeswResize:
      return "nesw-resize";
    case NwseResize:
      return "nwse-resize";
    case ColResize:
      return "col-resize";
    case RowResize:
      return "row-resize";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; that value
  // gets the default cursor.
  return "default";
}

}  // namespace arvel::runtime::gtk
