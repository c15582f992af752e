/*
 * Passes drags of local files over the web view to the page as shell events. Four static
 * trampolines turn GTK's drag signals into calls on the forwarder, and each returns so that
 * WebKit's own handling still runs. One drag is tracked at a time, identified by its referenced
 * context. Its paths arrive once through the data signal, and "enter" is sent only when both the
 * paths and a position are known. A drop waits for paths that have not arrived yet, and a leave is
 * held back on a timer so that a drop right after it can cancel it. Every way a drag ends goes
 * through reset.
 */
#include "file_drag.hpp"

namespace morfanto::shell {
namespace {

// GTK reports "drag-leave" just before "drag-drop"; a leave is only passed on when no drop (or
// new motion) follows within this time.
constexpr guint leave_delay_ms = 80;

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
  static_cast<FileDragForwarder*>(self)->motion(context, x, y);
  return FALSE;  // WebKit's handler runs too
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer self) {
  static_cast<FileDragForwarder*>(self)->leave(context);
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
  static_cast<FileDragForwarder*>(self)->drop(context, x, y);
  return FALSE;
}

void on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
             guint, gpointer self) {
  gchar** uris = gtk_selection_data_get_uris(selection);
  if (uris == nullptr) return;  // another target of the same drag
  std::vector<std::string> list;
  // The URIs are copied into owned strings before g_strfreev frees the array.
  for (gchar** uri = uris; *uri != nullptr; ++uri) list.emplace_back(*uri);
  g_strfreev(uris);
  static_cast<FileDragForwarder*>(self)->data(context, list);
}

std::vector<std::string> local_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    // g_filename_from_uri yields null for anything but a local file URI, so a drag of only web
    // links gives an empty list.
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path != nullptr) paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

}  // namespace

FileDragForwarder::FileDragForwarder(GtkWidget* view, std::shared_ptr<PageEvents> events)
    : view_(view), events_(std::move(events)) {}

FileDragForwarder::~FileDragForwarder() {
  cancel_leave();
  reset();
  // Disconnecting by this object's pointer stops GTK from calling into a destroyed forwarder; the
  // pending leave timer was already removed above.
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
}

void FileDragForwarder::connect_signals() {
  g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

Json FileDragForwarder::position(Point point) const {
  const int scale = gtk_widget_get_scale_factor(view_);
  // With a scale factor of 2, the logical point (100, 40) becomes {"x":200,"y":80}.
  return Json{{"x", point.x * scale}, {"y", point.y * scale}};
}

void FileDragForwarder::motion(GdkDragContext* context, int x, int y) {
  cancel_leave();
  // A motion after a reset, or one under a different context, starts a fresh drag.
  if (!inside_ || context != context_) begin(context);
  last_ = {x, y};
  if (entered_)
    events_->shell_event("over", Json{{"position", position(last_)}});
  else if (paths_)
    send_enter();
}

// A new drag: one still open (whose leave may not have come yet) ends first.
void FileDragForwarder::begin(GdkDragContext* context) {
  if (entered_) events_->shell_event("leave", Json::object());
  reset();
  inside_ = true;
  if (context != nullptr) context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
}

void FileDragForwarder::data(GdkDragContext* context, const std::vector<std::string>& uris) {
  // Data for a drag whose paths are already known is ignored, so only the first matching data
  // signal counts.
  if (!inside_ || context != context_ || paths_) return;
  std::vector<std::string> paths = local_paths(uris);
  if (paths.empty()) {
    // Not a drag of local files: nothing of it reaches the page, and a drop ends it.
    not_files_ = true;
    // A drop already waiting for this data ends the drag without the page hearing anything.
    if (drop_pending_) reset();
    return;
  }
  paths_ = std::move(paths);
  if (drop_pending_) {
    send_drop();
  } else if (!entered_) {
    send_enter();
  }
}

void FileDragForwarder::leave(GdkDragContext* context) {
  if (!inside_ || context != context_) return;
  cancel_leave();
  // Any earlier timer is removed first, so at most one leave is ever pending.
  leave_source_ = g_timeout_add(leave_delay_ms, leave_timeout, this);
}

gboolean FileDragForwarder::leave_timeout(gpointer data) {
  auto* self = static_cast<FileDragForwarder*>(data);
  // The source id is cleared before reset, because returning G_SOURCE_REMOVE already removes the
  // source and cancel_leave must not remove it again.
  self->leave_source_ = 0;
  if (self->entered_) self->events_->shell_event("leave", Json::object());
  self->reset();
  return G_SOURCE_REMOVE;
}

void FileDragForwarder::drop(GdkDragContext* context, int x, int y) {
  if (!inside_ || context != context_) return;
  // GTK sends the leave just before the drop, so the pending leave is dropped here.
  cancel_leave();
  last_ = {x, y};
  // With no paths yet and no verdict on the data, the drop is parked, and data() sends it when the
  // paths come.
  if (paths_)
    send_drop();
  else if (not_files_)
    reset();
  else
    drop_pending_ = true;
}

void FileDragForwarder::send_enter() {
  entered_ = true;
  events_->shell_event("enter", Json{{"paths", *paths_}, {"position", position(last_)}});
}

void FileDragForwarder::send_drop() {
  events_->shell_event("drop", Json{{"paths", *paths_}, {"position", position(last_)}});
  // After the drop the state is cleared, so a later leave for the same context finds inside_ false
  // and is ignored.
  reset();
}

void FileDragForwarder::cancel_leave() {
  if (leave_source_ != 0) g_source_remove(leave_source_);
  leave_source_ = 0;
}

void FileDragForwarder::reset() {
  inside_ = entered_ = drop_pending_ = not_files_ = false;
  paths_.reset();
  // Releases the reference taken in begin.
  if (context_ != nullptr) g_object_unref(context_);
  context_ = nullptr;
}

}  // namespace morfanto::shell
