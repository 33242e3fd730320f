#include "runtime/shells/gtk/drag_drop_controller.h"

#include <string>

#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {
namespace {

// The local paths of a "text/uri-list" selection; other kinds of data give none.
std::vector<std::string> file_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GdkAtom target = gtk_selection_data_get_target(data);
  const GCharPtr name(gdk_atom_name(target));
  if (!name || std::string_view(name.get()) != "text/uri-list") return paths;
  const GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return paths;
  for (gchar** uri = uris.get(); *uri; ++uri) {
    if (const GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr)); path) {
      paths.emplace_back(path.get());
    }
  }
  return paths;
}

}  // namespace

DragDropController::DragDropController(GtkWidget* view, Handler handler)
    : m_view(view), m_handler(std::move(handler)) {
  // Connected before the web view's own handlers, which run last.
  m_connections.emplace_back(view, "drag-data-received", G_CALLBACK(on_data_received), this);
  m_connections.emplace_back(view, "drag-motion", G_CALLBACK(on_motion), this);
  m_connections.emplace_back(view, "drag-drop", G_CALLBACK(on_drop), this);
  m_connections.emplace_back(view, "drag-leave", G_CALLBACK(on_leave), this);
}

DragDropController::~DragDropController() {
  if (m_leave_source != 0) g_source_remove(m_leave_source);
}

PhysicalPosition<double> DragDropController::physical(int x, int y) const {
  const double scale = std::max(1, gtk_widget_get_scale_factor(m_view));
  return {x * scale, y * scale};
}

bool DragDropController::report(std::optional<platform::DragDropEvent> event) {
  if (!event || !m_handler) return false;
  return m_handler(std::move(*event));
}

void DragDropController::on_data_received(GtkWidget*, GdkDragContext*, gint x, gint y,
                                          GtkSelectionData* data, guint, guint, gpointer self) {
  auto* controller = static_cast<DragDropController*>(self);
  controller->report(
      controller->m_tracker.data_received(file_paths(data), controller->physical(x, y)));
}

gboolean DragDropController::on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint,
                                       gpointer self) {
  auto* controller = static_cast<DragDropController*>(self);
  controller->report(controller->m_tracker.motion(controller->physical(x, y)));
  // The web view goes on with its own handling (and asks for the data that makes the enter).
  return FALSE;
}

gboolean DragDropController::on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y,
                                     guint time, gpointer self) {
  auto* controller = static_cast<DragDropController*>(self);
  if (!controller->report(controller->m_tracker.drop(controller->physical(x, y)))) return FALSE;
  // Claimed: finish the drop here, so that the page never sees it.
  gtk_drag_finish(context, TRUE, FALSE, time);
  return TRUE;
}

void DragDropController::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
  auto* controller = static_cast<DragDropController*>(self);
  if (controller->m_tracker.leave() && controller->m_leave_source == 0) {
    // A drop may follow in the same dispatch; only a leave still pending afterwards is real.
    controller->m_leave_source = g_idle_add(on_leave_settled, controller);
  }
}

gboolean DragDropController::on_leave_settled(gpointer self) {
  auto* controller = static_cast<DragDropController*>(self);
  controller->m_leave_source = 0;
  controller->report(controller->m_tracker.leave_settled());
  return G_SOURCE_REMOVE;
}

}  // namespace arvel::runtime::gtk
