/*
 * Registers the window and webview commands with the shell and answers them from GTK or from the
 * targeted web_window. Commands for an existing window go through on_window, which checks the
 * argument names, resolves the label, finds the window and replies with whatever the action
 * returns, so an action checks only its own values. Listing and creating have no existing target
 * and register directly. Creating replies before the window opens, and its outcome follows as an
 * event.
 */
#include "platform/gtk/window_service.hpp"

#include "commands/window_options.hpp"
#include "platform/gtk/web_window.hpp"
#include "router/args.hpp"

namespace torvane::gtk {
namespace {

using nlohmann::json;

// Registers a command that acts on one window, found by {label?}.
void on_window(shell &app, std::string_view command,
               std::function<result<json>(web_window &, const json &)> act,
               std::initializer_list<std::string_view> extra_keys = {}) {
  // Adding "value" gives label and value, so a misspelt "labl" is refused instead of quietly
  // acting on the calling window. The handler keeps these views after this call returns, so
  // callers must pass keys that last as long, such as string literals.
  std::vector<std::string_view> keys{"label"};
  keys.insert(keys.end(), extra_keys.begin(), extra_keys.end());
  app.commands().add(
      "window", command,
      [&app, name = std::string{command}, act = std::move(act), keys](const invocation &inv) {
        for (const auto &[key, value] : inv.args.items()) {
          if (std::ranges::find(keys, key) == keys.end()) {
            return inv.reply(argument_error(name, key, "unknown argument"));
          }
        }
        const auto label = target_label(inv.args, name, inv.from.label);
        if (!label) {
          return inv.reply(label.err());
        }
        auto *const window = app.find_window(label.value());
        if (window == nullptr) {
          return inv.reply(error{errc::not_found, "window \"" + label.value() + "\" not found"});
        }
        // Each early return above has already replied, so every path answers once.
        inv.reply(act(*window, inv.args));
      });
}

json labels_of(const shell &app) {
  // An explicit array, so that no windows gives [] and not null.
  json labels = json::array();
  for (const auto *const window : app.windows()) {
    labels.push_back(window->label());
  }
  return labels;
}

// Every inner pair starts with a string, so the braces build an object: xy(3, 4) gives {"x": 3,
// "y": 4}, not nested arrays.
json xy(int x, int y) { return {{"x", x}, {"y", y}}; }
json size(int width, int height) { return {{"width", width}, {"height", height}}; }

} // namespace

void add_window_commands(shell &app) {
  auto &commands = app.commands();
  // One handler serves both lists, because a window holds a single web view and shares its label
  // with it.
  const auto all = [&app](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {}, "get_all_windows"); !ok) {
      return inv.reply(ok.err());
    }
    inv.reply(labels_of(app));
  };
  commands.add("window", "get_all_windows", all);
  commands.add("webview", "get_all_webviews", all);

  commands.add("webview", "create_webview_window", [&app](const invocation &inv) {
    auto config = parse_window_options(inv.args, app.context());
    if (!config) {
      return inv.reply(config.err());
    }
    // This null answer means only that the options were accepted. The reply may be used once, so a
    // later failure to open has to travel as an event.
    inv.reply(json{});
    const auto label = config.value().label;
    // The outcome travels as an event so the page can wait for whichever comes first.
    if (auto opened = app.open_window(config.value()); !opened) {
      app.events().emit("shell:window-error", {{"label", label}, {"error", opened.err().message}});
      return;
    }
    app.events().emit("shell:window-created", {{"label", label}});
  });

  on_window(app, "show", [](web_window &w, const json &) -> result<json> {
    gtk_widget_show(GTK_WIDGET(w.window()));
    return json{};
  });
  on_window(app, "unminimize", [](web_window &w, const json &) -> result<json> {
    gtk_window_deiconify(w.window());
    return json{};
  });
  on_window(app, "set_focus", [](web_window &w, const json &) -> result<json> {
    // Presenting also shows a window that was hidden.
    gtk_window_present(w.window());
    return json{};
  });
  on_window(app, "set_always_on_top",
            [](web_window &w, const json &args) -> result<json> {
              const auto value = args.find("value");
              // The test for absence comes first, since the end iterator must not be dereferenced.
              // Null, 1 and "true" are all refused.
              if (value == args.end() || !value->is_boolean()) {
                return argument_error("set_always_on_top", "value", "expected true or false");
              }
              w.set_always_on_top(value->get<bool>());
              return json{};
            },
            {"value"});
  on_window(app, "close", [&app](web_window &w, const json &) -> result<json> {
    // As if the user closed it; after the answer, so the reply still has a page to go to.
    shell::post([&app, label = w.label()] {
      // The task carries the label and looks the window up again, because the window may be gone
      // by the time it runs; then nothing happens.
      if (auto *const window = app.find_window(label)) {
        gtk_window_close(window->window());
      }
    });
    return json{};
  });

  on_window(app, "inner_size", [](web_window &w, const json &) -> result<json> {
    const auto s = w.inner_size();
    return size(s.first, s.second);
  });
  on_window(app, "outer_size", [](web_window &w, const json &) -> result<json> {
    const auto s = w.outer_size();
    return size(s.first, s.second);
  });
  on_window(app, "outer_position", [](web_window &w, const json &) -> result<json> {
    const auto p = w.outer_position();
    return xy(p.first, p.second);
  });
  on_window(app, "inner_position", [](web_window &w, const json &) -> result<json> {
    const auto p = w.inner_position();
    return xy(p.first, p.second);
  });
  on_window(app, "scale_factor", [](web_window &w, const json &) -> result<json> {
    // GTK 3 reports whole numbers only, so fractional scaling does not show here.
    return json(gtk_widget_get_scale_factor(GTK_WIDGET(w.window())));
  });
  on_window(app, "title", [](web_window &w, const json &) -> result<json> {
    const char *const title = gtk_window_get_title(w.window());
    // An untitled window gives a null pointer, which must not reach the JSON string constructor.
    return json(title == nullptr ? "" : title);
  });
  on_window(app, "is_visible", [](web_window &w, const json &) -> result<json> {
    // A gboolean is an int; the comparison makes the answer true or false instead of 1 or 0.
    return json(gtk_widget_get_visible(GTK_WIDGET(w.window())) != FALSE);
  });
  on_window(app, "is_focused", [](web_window &w, const json &) -> result<json> {
    return json(gtk_window_is_active(w.window()) != FALSE);
  });
  on_window(app, "is_minimized",
            [](web_window &w, const json &) -> result<json> { return json(w.is_minimized()); });
  on_window(app, "is_maximized", [](web_window &w, const json &) -> result<json> {
    return json(gtk_window_is_maximized(w.window()) != FALSE);
  });
  on_window(app, "is_always_on_top",
            [](web_window &w, const json &) -> result<json> { return json(w.always_on_top()); });
}

} // namespace torvane::gtk
