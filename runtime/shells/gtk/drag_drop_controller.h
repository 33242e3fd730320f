#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/platform/types.h"
#include "runtime/shells/gtk/drag_drop_tracker.h"
#include "runtime/shells/gtk/signal_connection.h"

namespace arvel::runtime::gtk {

// Watches file drags over a web view's widget and reports them to `handler`. A drop the handler
// claims (returns true for) is finished here and never reaches the page.
class DragDropController {
 public:
  using Handler = std::function<bool(platform::DragDropEvent)>;

  DragDropController(GtkWidget* view, Handler handler);
  ~DragDropController();
  DragDropController(const DragDropController&) = delete;
  DragDropController& operator=(const DragDropController&) = delete;

 private:
  [[nodiscard]] PhysicalPosition<double> physical(int x, int y) const;
  bool report(std::optional<platform::DragDropEvent> event);

  static void on_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                               guint info, guint time, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean on_leave_settled(gpointer self);

  GtkWidget* m_view;  // kept alive by the web view that owns this controller
  Handler m_handler;
  DragDropTracker m_tracker;
  guint m_leave_source = 0;
  std::vector<SignalConnection> m_connections;
};

}  // namespace arvel::runtime::gtk
