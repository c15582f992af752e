/*
 * Finds the file chooser dialog on screen, reports its set-up as JSON, and answers it by
 * accepting, cancelling or leaving it open. showing_dialog picks the dialog, and dialog_facts with
 * filter_facts records its state before anything is changed. To accept, the request's paths are
 * selected or typed in. A heap Pending record is then handed to a GLib timeout, and
 * respond_when_selected polls until the chooser holds the wanted number of files or the poll limit
 * runs out. It then accepts the dialog, passes the recorded facts to done and deletes the record.
 */
#include "dialog_answer.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace morfanto::shell::e2e {
namespace {

// Selections in a file chooser apply once its folder is loaded: wait for them this long at most.
constexpr guint poll_ms = 20;
// With 20 ms ticks, 3000 polls give roughly 60 seconds before the dialog is accepted with whatever
// is selected.
constexpr int max_polls = 3000;

// Walks every toplevel and keeps the last mapped file chooser dialog in list order; returns null
// when none is mapped.
GtkFileChooserDialog* showing_dialog() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
  g_list_free(windows);
  return found;
}

// Reads each filter back through its GVariant form and keeps only rules of kind 0, so other rule
// kinds never reach the report.
Json filter_facts(GtkFileChooser* chooser) {
  Json filters = Json::array();
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = list; item != nullptr; item = item->next) {
    GtkFileFilter* filter = GTK_FILE_FILTER(item->data);
    Json patterns = Json::array();
    GVariant* description = gtk_file_filter_to_gvariant(filter);  // (sa(us))
    // Child 1 of the (sa(us)) tuple is the rule array; child 0 is the filter's name.
    GVariant* rules = g_variant_get_child_value(description, 1);
    for (gsize i = 0; i < g_variant_n_children(rules); ++i) {
      guint32 kind = 0;
      const gchar* text = nullptr;
      // The &s format borrows the string from the variant, so text is valid only until rules is
      // unreferenced; push_back copies it before then.
      g_variant_get_child(rules, i, "(u&s)", &kind, &text);
      if (kind == 0) patterns.push_back(text);  // 0: a glob pattern
    }
    g_variant_unref(rules);
    g_variant_unref(description);
    filters.push_back(Json{{"name", gtk_file_filter_get_name(filter)}, {"patterns", patterns}});
  }
  g_slist_free(list);
  return filters;
}

// Records the set-up before the dialog is answered; any action other than save and select-folder
// reports as "open".
Json dialog_facts(GtkFileChooserDialog* dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const char* action = "open";
  switch (gtk_file_chooser_get_action(chooser)) {
    case GTK_FILE_CHOOSER_ACTION_SAVE:
      action = "save";
      break;
    case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER:
      action = "folder";
      break;
    default:
      break;
  }
  const bool modal = gtk_window_get_modal(GTK_WINDOW(dialog));
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  Json current_name = nullptr;
  // Only save dialogs carry a typed name; for the others currentName stays JSON null.
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    if (name != nullptr) current_name = name;
    g_free(name);
  }
  Json current_folder = nullptr;
  if (gchar* folder = gtk_file_chooser_get_current_folder(chooser)) {
    current_folder = folder;
    g_free(folder);
  }
  return Json{{"found", true},
              {"currentName", current_name},
              {"currentFolder", current_folder},
              {"title", gtk_window_get_title(GTK_WINDOW(dialog))},
              {"action", action},
              {"multiple", gtk_file_chooser_get_select_multiple(chooser) != FALSE},
              {"modal", modal},
              {"hasParent", parent != nullptr},
              {"filters", filter_facts(chooser)}};
}

// Counts the current selection and releases the GFile list and every reference in it before
// returning.
std::size_t chosen_count(GtkFileChooser* chooser) {
  GSList* files = gtk_file_chooser_get_files(chooser);
  const std::size_t count = g_slist_length(files);
  g_slist_free_full(files, g_object_unref);
  return count;
}

// The dialog's list of files: the one tree view that allows several rows to be selected.
GtkTreeView* file_list(GtkWidget* widget) {
  // Depth-first search that returns the first tree view in multiple-selection mode, so a
  // single-selection dialog yields null.
  if (GTK_IS_TREE_VIEW(widget) && gtk_tree_selection_get_mode(gtk_tree_view_get_selection(
                                      GTK_TREE_VIEW(widget))) == GTK_SELECTION_MULTIPLE)
    return GTK_TREE_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkTreeView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = file_list(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// Owned by the timeout: created with new in answer_file_dialog and deleted by
// respond_when_selected when it stops. wanted is the number of files needed before accepting;
// polls counts ticks against max_polls.
struct Pending {
  GtkFileChooserDialog* dialog;
  std::size_t wanted;
  bool select_all;
  Json facts;
  std::function<void(Json)> done;
  int polls = 0;
};

gboolean respond_when_selected(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog);
  // Selecting files one by one keeps only the last: several are selected as all rows of a folder
  // that holds just them, once it is listed.
  if (pending->select_all) {
    GtkTreeView* list = file_list(GTK_WIDGET(pending->dialog));
    GtkTreeModel* model = list != nullptr ? gtk_tree_view_get_model(list) : nullptr;
    // Selects all only when the row count equals wanted. For example, with wanted 3 and a folder
    // still listing 2 rows, nothing is selected and the next tick tries again.
    if (model != nullptr &&
        static_cast<std::size_t>(gtk_tree_model_iter_n_children(model, nullptr)) == pending->wanted)
      gtk_tree_selection_select_all(gtk_tree_view_get_selection(list));
  }
  // Keeps the timeout while fewer files than wanted are chosen. With no paths, wanted is 0 and the
  // dialog is accepted on the first tick.
  if (chosen_count(chooser) < pending->wanted && ++pending->polls < max_polls)
    return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(pending->dialog), GTK_RESPONSE_ACCEPT);
  // facts were taken before any path was applied, so done sees the dialog as it was set up.
  pending->done(std::move(pending->facts));
  delete pending;
  return G_SOURCE_REMOVE;
}

}  // namespace

void answer_file_dialog(const Json& request, std::function<void(Json)> done) {
  GtkFileChooserDialog* dialog = showing_dialog();
  // With no mapped file chooser, done is called at once and nothing else happens.
  if (dialog == nullptr) return done(Json{{"found", false}});
  Json facts = dialog_facts(dialog);
  if (request.value("response", "") == "none") return done(std::move(facts));
  // Any response other than "none" and "accept", including a missing one, cancels.
  if (request.value("response", "") != "accept") {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return done(std::move(facts));
  }
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const auto paths = request.value("paths", std::vector<std::string>{});
  const auto all_of = request.value("selectAllOf", 0);
  // A positive selectAllOf takes precedence, and paths are then ignored.
  if (all_of > 0) {
    g_timeout_add(poll_ms, respond_when_selected,
                  new Pending{dialog, static_cast<std::size_t>(all_of), true, std::move(facts),
                              std::move(done)});
    return;
  }
  // A save dialog uses only the first path, split into folder and typed name. Open and folder
  // dialogs clear the old selection and select every path.
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE && !paths.empty()) {
    gchar* folder = g_path_get_dirname(paths.front().c_str());
    gchar* name = g_path_get_basename(paths.front().c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
  } else {
    gtk_file_chooser_unselect_all(chooser);
    for (const std::string& path : paths) gtk_file_chooser_select_filename(chooser, path.c_str());
  }
  // Even here the answer waits on the timeout, since selections apply only once the folder is
  // loaded.
  g_timeout_add(poll_ms, respond_when_selected,
                new Pending{dialog, paths.size(), false, std::move(facts), std::move(done)});
}

}  // namespace morfanto::shell::e2e
