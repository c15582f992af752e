// Forwards file drags over the web view to the page as the events "enter" (paths, position),
// "over" (position), "drop" (paths, position) and "leave", positions in physical pixels.
// The page never sees dropped files' paths itself, so the shell reads them from GTK's drag signals.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_events.hpp"

namespace morfanto::shell {

class FileDragForwarder {
 public:
  FileDragForwarder(GtkWidget* view, std::shared_ptr<PageEvents> events);
  ~FileDragForwarder();
  FileDragForwarder(const FileDragForwarder&) = delete;
  FileDragForwarder& operator=(const FileDragForwarder&) = delete;

  // What the drag signals report, positions in the view's logical pixels. Each drag context is a
  // drag of its own; signals of another context than the current drag's are ignored.
  void motion(GdkDragContext* context, int x, int y);
  void data(GdkDragContext* context, const std::vector<std::string>& uris);
  void leave(GdkDragContext* context);
  void drop(GdkDragContext* context, int x, int y);

  // Connects the web view's drag signals; ours run before WebKit's own handlers.
  void connect_signals();

 private:
  struct Point {
    int x, y;
  };
  Json position(Point point) const;
  void send_enter();
  void send_drop();
  void cancel_leave();
  void begin(GdkDragContext* context);
  void reset();
  static gboolean leave_timeout(gpointer self);

  GtkWidget* view_;
  std::shared_ptr<PageEvents> events_;
  bool inside_ = false;                // a drag is over the view
  bool entered_ = false;               // the page was told "enter"
  bool drop_pending_ = false;          // dropped before the paths were known
  bool not_files_ = false;             // the dragged data holds no local files
  GdkDragContext* context_ = nullptr;  // the current drag's, held while it lasts
  std::optional<std::vector<std::string>> paths_;
  Point last_{0, 0};
  guint leave_source_ = 0;
};

}  // namespace morfanto::shell
