#pragma once

#include "channels/channel.hpp"
#include "commands/dialog_options.hpp"
#include "config/app_config.hpp"
#include "core/result.hpp"
#include "events/event_hub.hpp"
#include "router/router.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::gtk {

class shell;
class web_window;

using registration = std::function<void(shell &)>;
using save_answer = std::function<void(std::optional<std::string> path)>;
// Chooses where to save a file: the desktop's chooser, or a preset answer in tests.
using save_picker =
    std::function<void(web_window *parent, const file_dialog_options &options, save_answer answer)>;

// Collects the services, the setup hook and the command handler in the order they are given,
// and applies them when the shell is built.
class shell_builder {
public:
  shell_builder &service(registration add);
  shell_builder &setup(registration hook);
  shell_builder &command_handler(std::function<void(router &)> add);
  // Replaces the desktop's file chooser for the save dialog and for downloads.
  shell_builder &save_picker(gtk::save_picker picker);

  // Fails when there is no display to open.
  result<std::unique_ptr<shell>> build(app_context context) &&;

private:
  std::vector<registration> m_services;
  registration m_setup;
  std::function<void(router &)> m_commands;
  gtk::save_picker m_save_picker;
};

class shell {
  struct passkey {};

public:
  explicit shell(passkey key);
  shell(const shell &) = delete;
  shell &operator=(const shell &) = delete;
  shell(shell &&) = delete;
  shell &operator=(shell &&) = delete;
  ~shell();

  [[nodiscard]] const app_context &context() const noexcept;
  [[nodiscard]] router &commands() noexcept;
  [[nodiscard]] event_hub &events() noexcept;
  [[nodiscard]] const channel_port &channels() const noexcept;

  // Runs `fn` on the main thread after what is already queued; callable from any thread.
  static void post(task fn);
  // Runs `fn` now when nothing posted is still waiting, else behind what is: on the main thread,
  // for answers that must not overtake messages posted before them.
  static void run_in_order(task fn);

  // A script every page of ours gets at document start, after the bridge.
  void add_page_script(std::string source);
  [[nodiscard]] const std::vector<std::string> &page_scripts() const noexcept;

  void pick_save_path(web_window *parent, const file_dialog_options &options,
                      save_answer answer) const;

  [[nodiscard]] web_window *find_window(std::string_view label) const;
  [[nodiscard]] std::vector<web_window *> windows() const;
  result<web_window *> open_window(const window_config &config);

  // Creates the configured windows once the loop runs, calls the setup hook, and returns the
  // exit code when the loop ends.
  int run();
  void exit(int code);
  // Ends the loop; the caller starts the program anew once the shell is gone.
  void restart();
  [[nodiscard]] bool restart_requested() const noexcept;

  struct impl; // the shell's state, private to the backend

private:
  friend class shell_builder;
  friend class web_window;
  void window_closed(const std::string &label);
  std::unique_ptr<impl> m_impl;
};

} // namespace torvane::gtk
