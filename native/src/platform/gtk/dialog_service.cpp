/*
 * Answers the page's dialog commands with GTK dialogs that do not block the main loop. Each
 * command parses its arguments, replies at once if they do not fit, and otherwise hands a copy of
 * inv.reply to the dialog, to be called when the user responds. Dialogs attach to the window that
 * made the call, or open without a parent if find_window gives null. The page script sends alert
 * and confirm through the same message command, so a page must await confirm's answer.
 */
#include "platform/gtk/dialog_service.hpp"

#include "platform/gtk/file_chooser.hpp"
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

// Returns while the dialog is still open, so reply moves to the heap and belongs to the signal
// closure until the user answers.
void show_message(web_window *parent, const message_options &options, reply_fn reply) {
  const auto type = options.kind == message_kind::error     ? GTK_MESSAGE_ERROR
                    : options.kind == message_kind::warning ? GTK_MESSAGE_WARNING
                                                            : GTK_MESSAGE_INFO;
  const auto buttons = options.buttons == message_buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                       : options.buttons == message_buttons::yes_no  ? GTK_BUTTONS_YES_NO
                                                                     : GTK_BUTTONS_OK;
  // The "%s" format keeps percent signs in the message from being read as format directives.
  GtkWidget *const dialog =
      gtk_message_dialog_new(parent != nullptr ? parent->window() : nullptr, GTK_DIALOG_MODAL, type,
                             buttons, "%s", options.message.c_str());
  if (options.title) {
    gtk_window_set_title(GTK_WINDOW(dialog), options.title->c_str());
  }
  auto owned = std::make_unique<reply_fn>(std::move(reply));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog *self, gint response, gpointer data) {
        // Closing the dialog without a button sends another response and reaches the default case,
        // so it counts as "Cancel" even when OK is the only button.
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
        // Destroying the dialog also drops the signal closure, whose destroy notify then frees the
        // reply.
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

registration dialog_service() {
  return [](shell &app) {
    app.add_page_script(dialog_page_script);
    auto &commands = app.commands();

    commands.add("dialog", "save", [&app](const invocation &inv) {
      auto options = parse_save_args(inv.args);
      if (!options) {
        return inv.reply(options.err());
      }
      // Going through the shell lets a picker set on the builder serve this command too. A
      // cancelled save replies null, not an error.
      app.pick_save_path(app.find_window(inv.from.label), options.value(),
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
      // Copied out because options is gone by the time the user answers.
      const bool multiple = options.value().multiple;
      run_chooser(app.find_window(inv.from.label), action, options.value(),
                  [reply = inv.reply, multiple](std::vector<std::string> paths) {
                    if (paths.empty()) {
                      return reply(nlohmann::json{});
                    }
                    // The shape follows the request, not the count: with multiple set, one chosen
                    // file still comes as an array of one.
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
