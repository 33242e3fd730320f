#include "runtime/shells/gtk/gtk_menu_presenter.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "runtime/shells/gtk/about_dialog.h"
#include "runtime/shells/gtk/child_placement.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

using platform::MenuNode;
using platform::MenuNodeKind;
using platform::MenuNodePtr;
using platform::PredefinedAction;

// The web view an editing command goes to: the focused one, else the one filling the content
// area, else the first child web view.
WebKitWebView* editing_target(GtkNativeWindow& window) {
  for (GtkWidget* w = gtk_window_get_focus(window.gtk_window()); w; w = gtk_widget_get_parent(w)) {
    if (WEBKIT_IS_WEB_VIEW(w)) return WEBKIT_WEB_VIEW(w);
  }
  const GOwned<GList, g_list_free> children(
      gtk_container_get_children(GTK_CONTAINER(window.content_area())));
  WebKitWebView* first = nullptr;
  for (GList* link = children.get(); link; link = link->next) {
    auto* child = GTK_WIDGET(link->data);
    if (!WEBKIT_IS_WEB_VIEW(child)) continue;
    const ChildPlacement* placement = ChildPlacement::of(child);
    if (placement && placement->fill) return WEBKIT_WEB_VIEW(child);
    if (!first) first = WEBKIT_WEB_VIEW(child);
  }
  return first;
}

const char* editing_command(PredefinedAction action) {
  switch (action) {
    case PredefinedAction::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case PredefinedAction::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case PredefinedAction::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case PredefinedAction::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case PredefinedAction::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case PredefinedAction::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    default:
      return nullptr;
  }
}

// A button press at the pointer's place over `surface`: what a popup menu is anchored to and
// grabs with when no event is being handled (a menu popped up from a command).
using EventPtr = GOwned<GdkEvent, gdk_event_free>;
EventPtr pointer_event(GdkWindow* surface) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return nullptr;
  EventPtr event(gdk_event_new(GDK_BUTTON_PRESS));
  int x = 0;
  int y = 0;
  gdk_window_get_device_position(surface, pointer, &x, &y, nullptr);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(surface, &origin_x, &origin_y);
  GdkEventButton& button = event->button;
  button.window = GDK_WINDOW(g_object_ref(surface));  // released with the event
  button.send_event = TRUE;
  button.time = GDK_CURRENT_TIME;
  button.x = x;
  button.y = y;
  button.x_root = origin_x + x;
  button.y_root = origin_y + y;
  button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(event.get(), pointer);
  return event;
}

// Key presses a web view took to its page and may send back (see `on_key_press`), told apart
// by what the event carries.
struct KeySeen {
  guint32 time;
  guint keyval;
  guint state;
  guint16 code;
  friend bool operator==(const KeySeen&, const KeySeen&) = default;
};
std::deque<KeySeen>& keys_at_page() {
  static std::deque<KeySeen> keys;
  return keys;
}

bool in_web_view(GtkWidget* widget) {
  for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
    if (WEBKIT_IS_WEB_VIEW(w)) return true;
  }
  return false;
}

}  // namespace

gboolean GtkMenuPresenter::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // The page sees a key before the menus do, as in a browser: Control+F or Control+H reach the
  // page's script, and only a key the page leaves unhandled moves on to the accelerators. GTK's
  // window gives the accelerators the first turn, so a key for a focused web view goes to it
  // here first. The web view answers at once and, once the page has left the key unhandled,
  // sends the same event through the window again: that second pass takes GTK's usual way
  // (accelerators, then the focus widget, which now passes the key on).
  const KeySeen key{event->time, event->keyval, event->state, event->hardware_keycode};
  auto& keys = keys_at_page();
  if (const auto it = std::find(keys.begin(), keys.end(), key); it != keys.end()) {
    keys.erase(it);
    return FALSE;
  }
  GtkWindow* window = GTK_WINDOW(widget);
  if (!in_web_view(gtk_window_get_focus(window))) return FALSE;
  if (!gtk_window_propagate_key_event(window, event)) return FALSE;
  // Keys the page handled never come back; only the latest few are remembered.
  if (keys.size() >= 64) keys.pop_front();
  keys.push_back(key);
  return TRUE;
}

GtkMenuPresenter::Popup::~Popup() {
  deactivate.disconnect();
  if (widget) gtk_widget_destroy(widget.get());
}

GtkMenuPresenter::GtkMenuPresenter(std::function<void()> hide_application,
                                   std::function<void(GtkWindow*)> window_added)
    : m_hide_application(std::move(hide_application)), m_window_added(std::move(window_added)) {}

GtkMenuPresenter::~GtkMenuPresenter() {
  if (m_idle != 0) g_source_remove(m_idle);
  m_popups.clear();
}

void GtkMenuPresenter::set_handlers(platform::MenuHandlers handlers) {
  assert_main_thread("GtkMenuPresenter::set_handlers");
  m_handlers = std::move(handlers);
}

void GtkMenuPresenter::set_application_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkMenuPresenter::set_application_menu");
  m_application_menu = std::move(menu);
  refresh_later();
}

void GtkMenuPresenter::add_window(const std::shared_ptr<GtkNativeWindow>& window) {
  assert_main_thread("GtkMenuPresenter::add_window");
  window->set_menu_listener([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refresh_later();
  });
  // Before GTK's own handler, which would give the accelerators the key first.
  g_signal_connect(window->gtk_window(), "key-press-event", G_CALLBACK(on_key_press), nullptr);
  if (m_window_added) m_window_added(window->gtk_window());
  PresentedWindow presented;
  presented.window = window;
  m_windows.push_back(std::move(presented));
  // At once, so that the window is laid out with its bar before it first reaches the screen.
  present(m_windows.back(), *window, false);
}

void GtkMenuPresenter::menu_changed(const platform::MenuNode&) {
  assert_main_thread("GtkMenuPresenter::menu_changed");
  m_model_changed = true;
  refresh_later();
}

void GtkMenuPresenter::refresh_later() {
  // Before GTK lays out and draws, so that a change shows in the next frame.
  if (m_idle == 0) m_idle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_idle, this, nullptr);
}

gboolean GtkMenuPresenter::on_idle(gpointer self) {
  auto* presenter = static_cast<GtkMenuPresenter*>(self);
  presenter->m_idle = 0;
  presenter->refresh();
  return G_SOURCE_REMOVE;
}

void GtkMenuPresenter::refresh() {
  const bool model_changed = std::exchange(m_model_changed, false);
  std::erase_if(m_windows, [](const PresentedWindow& presented) {
    const auto window = presented.window.lock();
    return !window || window->is_destroyed();
  });
  for (auto& presented : m_windows) {
    if (const auto window = presented.window.lock()) present(presented, *window, model_changed);
  }
  std::erase_if(m_popups, [](const std::unique_ptr<Popup>& popup) { return popup->closed; });
  std::erase_if(m_detached, [model_changed](const std::unique_ptr<DetachedMenu>& detached) {
    const auto widget = detached->widget.lock();
    if (!widget) return true;
    if (model_changed && !sync_menu_shell(GTK_MENU_SHELL(widget.get()), *detached->menu)) {
      refill_menu_shell(GTK_MENU_SHELL(widget.get()), *detached->menu, detached->context);
    }
    return false;
  });
  if (model_changed) {
    // An open popup cannot be built anew under the pointer: it follows what changes in place.
    for (const auto& popup : m_popups) {
      (void)sync_menu_shell(GTK_MENU_SHELL(popup->widget.get()), *popup->menu);
    }
  }
}

void GtkMenuPresenter::present(PresentedWindow& presented, GtkNativeWindow& window,
                               bool model_changed) {
  const MenuNodePtr wanted = window.menu() ? window.menu() : m_application_menu;
  if (!presented.built || wanted != presented.shown) {
    rebuild(presented, window, wanted);
  } else if (model_changed && wanted && window.menu_bar() &&
             !sync_menu_shell(GTK_MENU_SHELL(window.menu_bar()), *wanted)) {
    rebuild(presented, window, wanted);
  }
}

void GtkMenuPresenter::rebuild(PresentedWindow& presented, GtkNativeWindow& window,
                               const MenuNodePtr& menu) {
  if (presented.accel_group) {
    gtk_window_remove_accel_group(window.gtk_window(), presented.accel_group.get());
  }
  presented.accel_group.reset();
  presented.built = true;
  presented.shown = menu;
  if (!menu) {
    window.set_menu_bar(nullptr);
    return;
  }
  auto context = std::make_shared<MenuWidgetContext>();
  context->activator = weak_from_this();
  context->window = presented.window;
  context->accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  presented.accel_group = context->accel_group;
  gtk_window_add_accel_group(window.gtk_window(), presented.accel_group.get());
  window.set_menu_bar(build_menu_bar(*menu, context));
}

std::weak_ptr<GtkNativeWindow> GtkMenuPresenter::weak_window(const GtkNativeWindow& window) const {
  for (const auto& presented : m_windows) {
    if (const auto w = presented.window.lock(); w.get() == &window) return w;
  }
  return {};
}

void GtkMenuPresenter::popup(GtkNativeWindow& window, MenuNodePtr menu,
                             std::optional<PhysicalPosition<double>> position) {
  assert_main_thread("GtkMenuPresenter::popup");
  if (!menu || window.is_destroyed()) return;
  GtkWidget* content = GTK_WIDGET(window.content_area());
  GdkWindow* surface = gtk_widget_get_window(content);
  if (!surface || !gtk_widget_get_mapped(content)) {
    log::debug(k_log_target, "popup menu over a window that is not on screen: not shown");
    return;
  }
  auto context = std::make_shared<MenuWidgetContext>();
  context->activator = weak_from_this();
  context->window = weak_window(window);
  // Keys show beside the items; they are bound only where the window's menu bar binds them.
  context->accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());

  auto popup = std::make_unique<Popup>();
  popup->menu = menu;
  popup->widget = GObjectPtr<GtkWidget>::ref_sink(build_menu(*menu, context));
  GtkMenu* gtk_menu = GTK_MENU(popup->widget.get());
  gtk_menu_attach_to_widget(gtk_menu, content, nullptr);
  popup->deactivate =
      SignalConnection(gtk_menu, "deactivate", G_CALLBACK(on_popup_deactivate), this);

  EventPtr trigger(gtk_get_current_event());
  if (!trigger) trigger = pointer_event(surface);
  if (position) {
    // The rectangle is in the coordinates of the content area's GDK window: its own, or that of
    // the nearest parent that has one, in which the area sits at its allocation.
    GtkAllocation allocation{};
    gtk_widget_get_allocation(content, &allocation);
    const bool own = gtk_widget_get_has_window(content);
    const double scale = window.scale_factor();
    GdkRectangle rect{static_cast<int>(std::lround(position->x / scale)) + (own ? 0 : allocation.x),
                      static_cast<int>(std::lround(position->y / scale)) + (own ? 0 : allocation.y),
                      1, 1};
    gtk_menu_popup_at_rect(gtk_menu, surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger.get());
  } else {
    gtk_menu_popup_at_pointer(gtk_menu, trigger.get());
  }
  m_popups.push_back(std::move(popup));
}

GtkWidget* GtkMenuPresenter::build_detached_menu(MenuNodePtr menu) {
  assert_main_thread("GtkMenuPresenter::build_detached_menu");
  auto context = std::make_shared<MenuWidgetContext>();
  context->activator = weak_from_this();
  context->accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  GtkWidget* widget = menu ? build_menu(*menu, context) : gtk_menu_new();
  if (menu) {
    m_detached.push_back(std::unique_ptr<DetachedMenu>(
        new DetachedMenu{std::move(menu), std::move(context), GWeakPtr<GtkWidget>(widget)}));
  }
  return widget;
}

void GtkMenuPresenter::on_popup_deactivate(GtkMenuShell* shell, gpointer self) {
  auto* presenter = static_cast<GtkMenuPresenter*>(self);
  // The chosen item is activated after the menu closed: the widget goes at the next idle turn.
  for (const auto& popup : presenter->m_popups) {
    if (popup->widget.get() == GTK_WIDGET(shell)) popup->closed = true;
  }
  presenter->refresh_later();
}

void GtkMenuPresenter::activate(const MenuNodePtr& item,
                                const std::weak_ptr<GtkNativeWindow>& window) {
  assert_main_thread("GtkMenuPresenter::activate");
  if (!item || !item->enabled()) return;
  if (item->kind() == MenuNodeKind::Predefined) {
    perform(*item, window.lock());
    return;
  }
  if (item->kind() == MenuNodeKind::Check) item->set_checked(!item->checked());
  // A copy: the handler may replace the handlers.
  if (const auto activated = m_handlers.activated) activated(item->id());
}

void GtkMenuPresenter::perform(const MenuNode& item,
                               const std::shared_ptr<GtkNativeWindow>& window) {
  const PredefinedAction action = item.action().value_or(PredefinedAction::Separator);
  const bool has_window = window && !window->is_destroyed();
  if (const char* command = editing_command(action)) {
    if (!has_window) return;
    if (WebKitWebView* view = editing_target(*window)) {
      webkit_web_view_execute_editing_command(view, command);
    }
    return;
  }
  switch (action) {
    case PredefinedAction::Minimize:
      if (has_window) (void)window->set_flag(platform::WindowFlag::Minimized, true);
      break;
    case PredefinedAction::Maximize:
      if (has_window) {
        using platform::WindowFlag;
        (void)window->set_flag(WindowFlag::Maximized, !window->flag(WindowFlag::Maximized));
      }
      break;
    case PredefinedAction::Fullscreen:
      if (has_window) {
        using platform::WindowFlag;
        (void)window->set_flag(WindowFlag::Fullscreen, !window->flag(WindowFlag::Fullscreen));
      }
      break;
    case PredefinedAction::CloseWindow:
      // What the close button does: the window reports a close request, which the program may
      // refuse. A window that may not be closed ignores it, as its missing button would.
      if (has_window && window->flag(platform::WindowFlag::Closable))
        gtk_window_close(window->gtk_window());
      break;
    case PredefinedAction::Hide:
      // Every window goes to the taskbar, from where the user brings it back.
      if (m_hide_application) m_hide_application();
      break;
    case PredefinedAction::Quit:
      if (const auto quit = m_handlers.quit) quit();
      break;
    case PredefinedAction::About:
      show_about_dialog(item.about().value_or(platform::AboutMetadata{}),
                        has_window ? window->gtk_window() : nullptr);
      break;
    default:
      // Separators, and Hide Others, Show All and Services, which have no equivalent here
      // (their items are insensitive).
      break;
  }
}

}  // namespace arvel::runtime::gtk
