#include "pointer_drag.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

namespace morfanto::shell::e2e {
namespace {

// How often the script moves on, and how long it waits in all for the view to see the pointer.
constexpr guint tick_ms = 40;
constexpr gint64 wait_limit_us = 60 * G_USEC_PER_SEC;
constexpr std::size_t settle_ticks = 10;
// While the view has not seen where the pointer is, the pointer is nudged this often (in ticks).
constexpr int nudge_ticks = 25;

struct PointerDrag {
  MainWindow* main = nullptr;
  std::vector<std::string> uris;
  std::function<void()> done;
  GtkWidget* source = nullptr;
  // What the view has seen of the drag so far, from its own GTK signals.
  int motion_x = -1, motion_y = -1;
  bool view_has_data = false;
  bool view_left = false;
  gint64 wait_deadline = 0;
  // One action per tick; an action answers false to be tried again on the next one.
  std::vector<std::function<bool()>> actions;
  std::size_t next = 0;
};

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                      gpointer data) {
  auto* drag = static_cast<PointerDrag*>(data);
  std::vector<gchar*> uris;
  for (std::string& uri : drag->uris) uris.push_back(uri.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(selection, uris.data());
}

gboolean on_view_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* drag = static_cast<PointerDrag*>(data);
  drag->motion_x = x;
  drag->motion_y = y;
  drag->view_left = false;
  return FALSE;
}

void on_view_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  static_cast<PointerDrag*>(data)->view_left = true;
}

void on_view_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                  gpointer data) {
  static_cast<PointerDrag*>(data)->view_has_data = true;
}

// Input goes through XTest, as a real device's would: the server tracks the button and grabs.
Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void move_to(GtkWidget* widget, int x, int y) {
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  XTestFakeMotionEvent(x_display(), -1, origin_x + x, origin_y + y, CurrentTime);
  XFlush(x_display());
}

void button(bool pressed) {
  XTestFakeButtonEvent(x_display(), 1, pressed ? True : False, CurrentTime);
  XFlush(x_display());
}

// Waits for what the view must have seen before the pointer goes on, with the pointer at (x, y)
// over `widget`. A busy machine may take long: X, GTK's drag source and the view answer each
// other asynchronously, and the drop lands where the view last saw the pointer, not where the
// pointer is. A position can also get lost among them (the view then waits for a motion that
// never comes): while nothing is seen, the pointer is moved one pixel aside and back now and
// then, which makes the source send its position afresh.
std::function<bool()> await(PointerDrag* drag, GtkWidget* widget, int x, int y,
                            std::function<bool()> seen) {
  return [drag, widget, x, y, seen = std::move(seen), ticks = 0]() mutable {
    if (seen() || g_get_monotonic_time() > drag->wait_deadline) return true;
    ++ticks;
    if (ticks % nudge_ticks == 0) move_to(widget, x + 1, y);
    if (ticks % nudge_ticks == 1 && ticks > nudge_ticks) move_to(widget, x, y);
    return false;
  };
}

std::function<bool()> act(std::function<void()> action) {
  return [action = std::move(action)] {
    action();
    return true;
  };
}

// Press on the source, leave it in small moves (past the drag threshold), visit each step over
// the view once the view has seen the one before (and the first with the dragged data), go back
// onto the source if asked, then release.
void script(PointerDrag* drag, const std::vector<PointerStep>& steps, bool release_on_source) {
  GtkWidget* source = drag->source;
  GtkWidget* view = GTK_WIDGET(drag->main->view);
  auto& actions = drag->actions;
  actions.push_back(act([source] { move_to(source, 20, 20); }));
  actions.push_back(act([] { button(true); }));
  for (int move = 1; move <= 4; ++move)
    actions.push_back(act([source, move] { move_to(source, 20 + move * 8, 20 + move * 8); }));
  for (std::size_t index = 0; index < steps.size(); ++index) {
    const PointerStep step = steps[index];
    actions.push_back(act([view, step] { move_to(view, step.x, step.y); }));
    actions.push_back(await(drag, view, step.x, step.y, [drag, step, first = index == 0] {
      return drag->motion_x == step.x && drag->motion_y == step.y &&
             (!first || drag->view_has_data);
    }));
  }
  if (release_on_source) {
    actions.push_back(act([source] { move_to(source, 60, 60); }));
    actions.push_back(await(drag, source, 60, 60, [drag] { return drag->view_left; }));
  }
  actions.push_back(act([] { button(false); }));
  // The drop may still ask the source for its data: it goes only after a while.
  for (std::size_t tick = 0; tick < settle_ticks; ++tick) actions.push_back(act([] {}));
}

gboolean tick(gpointer data) {
  auto* drag = static_cast<PointerDrag*>(data);
  if (drag->next < drag->actions.size()) {
    if (drag->actions[drag->next]()) ++drag->next;
    return G_SOURCE_CONTINUE;
  }
  g_signal_handlers_disconnect_by_data(drag->main->view, drag);
  gtk_widget_destroy(gtk_widget_get_toplevel(drag->source));
  drag->done();
  delete drag;
  return G_SOURCE_REMOVE;
}

}  // namespace

void drag_with_pointer(MainWindow& main, std::vector<std::string> uris,
                       std::vector<PointerStep> steps, bool release_on_source,
                       std::function<void()> done) {
  auto* drag = new PointerDrag;
  drag->main = &main;
  drag->uris = std::move(uris);
  drag->done = std::move(done);
  if (steps.empty()) steps.push_back({100, 100});
  drag->wait_deadline = g_get_monotonic_time() + wait_limit_us;

  // The source sits to the right of the main window.
  int main_x = 0, main_y = 0, main_width = 0, main_height = 0;
  gtk_window_get_position(main.window, &main_x, &main_y);
  gtk_window_get_size(main.window, &main_width, &main_height);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(window), main_x + main_width + 20, main_y + 20);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(box);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), drag);
  gtk_widget_show_all(window);
  drag->source = box;

  g_signal_connect(main.view, "drag-motion", G_CALLBACK(on_view_motion), drag);
  g_signal_connect(main.view, "drag-leave", G_CALLBACK(on_view_leave), drag);
  g_signal_connect(main.view, "drag-data-received", G_CALLBACK(on_view_data), drag);
  script(drag, steps, release_on_source);
  g_timeout_add(tick_ms, tick, drag);
}

}  // namespace morfanto::shell::e2e
