#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/dpi.h"
#include "runtime/platform/menu.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/menu_widgets.h"
#include "runtime/shells/gtk/signal_connection.h"

namespace arvel::runtime::gtk {

class GtkNativeWindow;

// Presents the menus of the GTK shell: a menu bar in every window (its own menu, else the
// application menu), popup menus, and what their items do when activated. Watches the model and
// brings the widgets up to date at the next idle turn: in place while a tree keeps its shape,
// built anew when it does not. Main thread only.
class GtkMenuPresenter final : public platform::MenuObserver,
                               public MenuActivator,
                               public std::enable_shared_from_this<GtkMenuPresenter> {
 public:
  // `hide_application` hides the application, as the chrome's `hide_application` does;
  // `window_added` is told of every window given a menu bar (the chrome follows its attention).
  explicit GtkMenuPresenter(std::function<void()> hide_application,
                            std::function<void(GtkWindow*)> window_added = {});
  ~GtkMenuPresenter() override;
  GtkMenuPresenter(const GtkMenuPresenter&) = delete;
  GtkMenuPresenter& operator=(const GtkMenuPresenter&) = delete;

  void set_handlers(platform::MenuHandlers handlers);
  void set_application_menu(platform::MenuNodePtr menu);
  // Gives `window` its menu bar now, and follows its menu from then on.
  void add_window(const std::shared_ptr<GtkNativeWindow>& window);
  // Pops `menu` up over `window`'s content area at `position` (physical, from the content area's
  // top-left corner) or at the pointer; returns at once. The menu lives until it is closed.
  void popup(GtkNativeWindow& window, platform::MenuNodePtr menu,
             std::optional<PhysicalPosition<double>> position);

  // A new (floating) `GtkMenu` for `menu` that belongs to no window, such as a status item's:
  // its items report through the menu handlers, and it follows the model while it lives.
  [[nodiscard]] GtkWidget* build_detached_menu(platform::MenuNodePtr menu);

  void menu_changed(const platform::MenuNode& node) override;
  void activate(const platform::MenuNodePtr& item,
                const std::weak_ptr<GtkNativeWindow>& window) override;

 private:
  struct PresentedWindow {
    std::weak_ptr<GtkNativeWindow> window;
    bool built = false;
    platform::MenuNodePtr shown;  // what the bar was built from
    GObjectPtr<GtkAccelGroup> accel_group;
  };
  struct Popup {
    platform::MenuNodePtr menu;
    GObjectPtr<GtkWidget> widget;
    SignalConnection deactivate;
    bool closed = false;
    ~Popup();
  };

  struct DetachedMenu {
    platform::MenuNodePtr menu;
    std::shared_ptr<MenuWidgetContext> context;
    GWeakPtr<GtkWidget> widget;
  };

  void refresh_later();
  void refresh();
  void present(PresentedWindow& presented, GtkNativeWindow& window, bool model_changed);
  void rebuild(PresentedWindow& presented, GtkNativeWindow& window,
               const platform::MenuNodePtr& menu);
  void perform(const platform::MenuNode& item, const std::shared_ptr<GtkNativeWindow>& window);
  [[nodiscard]] std::weak_ptr<GtkNativeWindow> weak_window(const GtkNativeWindow& window) const;

  static gboolean on_idle(gpointer self);
  static gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer);
  static void on_popup_deactivate(GtkMenuShell* shell, gpointer self);

  std::function<void()> m_hide_application;
  std::function<void(GtkWindow*)> m_window_added;
  platform::MenuHandlers m_handlers;
  platform::MenuNodePtr m_application_menu;
  std::vector<PresentedWindow> m_windows;
  std::vector<std::unique_ptr<Popup>> m_popups;
  std::vector<std::unique_ptr<DetachedMenu>> m_detached;
  bool m_model_changed = false;
  guint m_idle = 0;
};

}  // namespace arvel::runtime::gtk
