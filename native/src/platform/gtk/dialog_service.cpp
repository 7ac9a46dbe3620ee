#include "platform/gtk/dialog_service.hpp"

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/web_window.hpp"

#include <memory>

namespace torvane::gtk {
namespace {

// alert returns at once and shows nothing when refused; confirm becomes a promise.
constexpr const char *dialog_page_script = R"js((() => {
  const bridge = window.__TORVANE__;
  if (!bridge) return;
  window.alert = (message) => {
    bridge.invoke("dialog", "message", { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) =>
    bridge
      .invoke("dialog", "message", { message: String(message), buttons: "OkCancel" })
      .then((answer) => answer === "Ok");
})();
)js";

using file_answer = std::function<void(std::vector<std::string> paths)>;

// Runs a native chooser without blocking the loop; the chooser object lives until it answers.
void run_chooser(web_window *parent, GtkFileChooserAction action,
                 const file_dialog_options &options, file_answer answer) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative *const chooser = gtk_file_chooser_native_new(
      options.title ? options.title->c_str() : nullptr,
      parent != nullptr ? parent->window() : nullptr, action, nullptr, nullptr);
  auto *const files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, saving ? TRUE : FALSE);
  gtk_file_chooser_set_select_multiple(files, options.multiple ? TRUE : FALSE);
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
      gtk_file_filter_add_pattern(f, ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(files, f); // takes the floating reference
  }

  auto owned = std::make_unique<file_answer>(std::move(answer));
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog *dialog, gint response, gpointer data) {
        std::vector<std::string> paths;
        if (response == GTK_RESPONSE_ACCEPT) {
          GSList *const list = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
          for (GSList *item = list; item != nullptr; item = item->next) {
            paths.emplace_back(static_cast<const char *>(item->data));
          }
          g_slist_free_full(list, g_free);
        }
        (*static_cast<file_answer *>(data))(std::move(paths));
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

void show_message(web_window *parent, const message_options &options, reply_fn reply) {
  const auto type = options.kind == message_kind::error     ? GTK_MESSAGE_ERROR
                    : options.kind == message_kind::warning ? GTK_MESSAGE_WARNING
                                                            : GTK_MESSAGE_INFO;
  const auto buttons = options.buttons == message_buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                       : options.buttons == message_buttons::yes_no  ? GTK_BUTTONS_YES_NO
                                                                     : GTK_BUTTONS_OK;
  GtkWidget *const dialog =
      gtk_message_dialog_new(parent != nullptr ? parent->window() : nullptr, GTK_DIALOG_MODAL, type,
                             buttons, "%s", options.message.c_str());
  if (options.title) {
    gtk_window_set_title(GTK_WINDOW(dialog), options.title->c_str());
  }
  auto owned = std::make_unique<reply_fn>(std::move(reply));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog *self, gint response, gpointer data) {
        const char *answer = "Cancel";
        switch (response) {
        case GTK_RESPONSE_OK:
          answer = "Ok";
          break;
        case GTK_RESPONSE_YES:
          answer = "Yes";
          break;
        case GTK_RESPONSE_NO:
          answer = "No";
          break;
        default:
          break;
        }
        (*static_cast<reply_fn *>(data))(nlohmann::json(answer));
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      owned.release(),
      [](gpointer data, GClosure * /*closure*/) {
        const std::unique_ptr<reply_fn> done{static_cast<reply_fn *>(data)};
      },
      G_CONNECT_DEFAULT);
  gtk_widget_show(dialog);
}

} // namespace

registration dialog_service(save_picker picker) {
  if (!picker) {
    picker = native_save;
  }
  return [picker = std::move(picker)](shell &app) {
    app.add_page_script(dialog_page_script);
    auto &commands = app.commands();

    commands.add("dialog", "save", [&app, picker](const invocation &inv) {
      auto options = parse_save_args(inv.args);
      if (!options) {
        return inv.reply(options.err());
      }
      picker(app.find_window(inv.from.label), options.value(),
             [reply = inv.reply](std::optional<std::string> path) {
               reply(path ? nlohmann::json(*path) : nlohmann::json{});
             });
    });

    commands.add("dialog", "open", [&app](const invocation &inv) {
      auto options = parse_open_args(inv.args);
      if (!options) {
        return inv.reply(options.err());
      }
      const auto action = options.value().directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
      const bool multiple = options.value().multiple;
      run_chooser(app.find_window(inv.from.label), action, options.value(),
                  [reply = inv.reply, multiple](std::vector<std::string> paths) {
                    if (paths.empty()) {
                      return reply(nlohmann::json{});
                    }
                    reply(multiple ? nlohmann::json(paths) : nlohmann::json(paths.front()));
                  });
    });

    commands.add("dialog", "message", [&app](const invocation &inv) {
      auto options = parse_message_args(inv.args);
      if (!options) {
        return inv.reply(options.err());
      }
      show_message(app.find_window(inv.from.label), options.value(), inv.reply);
    });
  };
}

} // namespace torvane::gtk
