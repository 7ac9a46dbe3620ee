/*
 * Shows GTK's native file chooser and passes the chosen paths to a callback from the main loop.
 * run_chooser sets up and shows the dialog, then returns; the response handler later collects the
 * paths, answers and releases the dialog. native_save wraps it for saving and reduces the list to
 * one optional path.
 */
#include "platform/gtk/file_chooser.hpp"

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/web_window.hpp"

#include <memory>

namespace torvane::gtk {

void run_chooser(web_window *parent, GtkFileChooserAction action,
                 const file_dialog_options &options, file_answer answer) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative *const chooser = gtk_file_chooser_native_new(
      options.title ? options.title->c_str() : nullptr,
      parent != nullptr ? parent->window() : nullptr, action, nullptr, nullptr);
  auto *const files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, saving ? TRUE : FALSE);
  gtk_file_chooser_set_select_multiple(files, options.multiple ? TRUE : FALSE);
  // For "/home/a/notes.txt" the chooser opens in /home/a and, when saving, proposes notes.txt. A
  // bare "notes.txt" is not absolute, so the folder is left alone and only the name is used.
  if (options.default_path) {
    const g_string_ptr dir{g_path_get_dirname(options.default_path->c_str())};
    const g_string_ptr base{g_path_get_basename(options.default_path->c_str())};
    if (g_path_is_absolute(options.default_path->c_str()) != FALSE) {
      gtk_file_chooser_set_current_folder(files, dir.get());
    }
    if (saving) {
      gtk_file_chooser_set_current_name(files, base.get());
    }
  }
  for (const auto &filter : options.filters) {
    GtkFileFilter *const f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const auto &ext : filter.extensions) {
      // Extensions come without their dot: "md" becomes the pattern "*.md".
      gtk_file_filter_add_pattern(f, ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(files, f); // takes the floating reference
  }

  // The callback must outlive this function, so the signal closure owns it and its destroy notify
  // deletes it.
  auto owned = std::make_unique<file_answer>(std::move(answer));
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog *dialog, gint response, gpointer data) {
        std::vector<std::string> paths;
        if (response == GTK_RESPONSE_ACCEPT) {
          // The list and its strings belong to the caller, hence the full free once they are
          // copied.
          GSList *const list = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
          for (GSList *item = list; item != nullptr; item = item->next) {
            paths.emplace_back(static_cast<const char *>(item->data));
          }
          g_slist_free_full(list, g_free);
        }
        (*static_cast<file_answer *>(data))(std::move(paths));
        // Drops the reference from gtk_file_chooser_native_new. GTK does not own a native dialog
        // as it does a toplevel widget, so without this it would leak.
        g_object_unref(dialog);
      }),
      owned.release(),
      [](gpointer data, GClosure * /*closure*/) {
        const std::unique_ptr<file_answer> done{static_cast<file_answer *>(data)};
      },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void native_save(web_window *parent, const file_dialog_options &options, save_answer answer) {
  run_chooser(parent, GTK_FILE_CHOOSER_ACTION_SAVE, options,
              [answer = std::move(answer)](std::vector<std::string> paths) {
                answer(paths.empty() ? std::nullopt : std::optional{std::move(paths.front())});
              });
}

} // namespace torvane::gtk
