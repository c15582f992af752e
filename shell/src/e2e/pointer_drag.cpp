#include "pointer_drag.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

namespace morfanto::shell::e2e {
namespace {

// Time for the X server and GTK to act on each input before the next.
constexpr guint step_ms = 40;
constexpr std::size_t settle_ticks = 10;

struct PointerDrag {
  MainWindow* main;
  std::vector<std::string> uris;
  std::vector<PointerStep> steps;
  bool release_on_source;
  std::function<void()> done;
  GtkWidget* source = nullptr;
  std::size_t next = 0;  // index into the script of actions
};

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                      gpointer data) {
  auto* drag = static_cast<PointerDrag*>(data);
  std::vector<gchar*> uris;
  for (std::string& uri : drag->uris) uris.push_back(uri.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(selection, uris.data());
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

// One action per tick: press on the source, leave it in small moves (past the drag threshold),
// each step over the view, back onto the source if asked, then release.
gboolean tick(gpointer data) {
  auto* drag = static_cast<PointerDrag*>(data);
  const std::size_t action = drag->next++;
  GtkWidget* view = GTK_WIDGET(drag->main->view);
  constexpr std::size_t leave_moves = 5;
  if (action == 0) {
    move_to(drag->source, 20, 20);
  } else if (action == 1) {
    button(true);
  } else if (action <= leave_moves) {
    move_to(drag->source, 20 + static_cast<int>(action) * 8, 20 + static_cast<int>(action) * 8);
  } else if (action - leave_moves <= drag->steps.size()) {
    const PointerStep& step = drag->steps[action - leave_moves - 1];
    move_to(view, step.x, step.y);
  } else if (action - leave_moves == drag->steps.size() + 1) {
    if (drag->release_on_source) move_to(drag->source, 60, 60);
  } else if (action - leave_moves == drag->steps.size() + 2) {
    button(false);
  } else if (action - leave_moves > drag->steps.size() + 1 + settle_ticks) {
    // The drop may still ask the source for its data: it goes only after a while.
    gtk_widget_destroy(gtk_widget_get_toplevel(drag->source));
    drag->done();
    delete drag;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void drag_with_pointer(MainWindow& main, std::vector<std::string> uris,
                       std::vector<PointerStep> steps, bool release_on_source,
                       std::function<void()> done) {
  auto* drag =
      new PointerDrag{&main, std::move(uris), std::move(steps), release_on_source, std::move(done)};
  if (drag->steps.empty()) drag->steps.push_back({100, 100});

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
  g_timeout_add(step_ms, tick, drag);
}

}  // namespace morfanto::shell::e2e
