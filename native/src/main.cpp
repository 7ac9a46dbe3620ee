/*
 * Builds the shell from its services, hooks and configuration, runs it, and turns the outcome into
 * the process's exit code. The configuration comes from create_context, which waits for a helper
 * thread and takes the result out of a context_job on its own stack. After the main loop ends, the
 * restart flag is read, the shell is destroyed, and only then is the program started again if that
 * was asked for.
 */
#include "commands/write_text_file.hpp"
#include "config/app_config.hpp"
#include "platform/gtk/dialog_service.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/process_service.hpp"
#include "platform/gtk/restart.hpp"
#include "update/update_commands.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <system_error>

namespace {

using torvane::app_context;
using torvane::asset_table;
namespace gtk = torvane::gtk;

constexpr int start_failure = 101;
constexpr std::size_t context_stack_size = 8UL * 1024 * 1024;

[[noreturn]] void stop(const std::string &message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::_Exit(start_failure);
}

void setup_hook(gtk::shell &app) {
  // Only confirms the configured window exists; it is neither shown, moved nor configured here.
  static_cast<void>(app.find_window("main"));
}

// Lives on create_context's stack; the join keeps it valid for as long as the thread uses it. An
// empty context after the join means failure.
struct context_job {
  asset_table assets;
  std::optional<app_context> context;
};

app_context context_thread_body(asset_table assets) { return torvane::generated_context(assets); }

void *run_context_job(void *data) {
  auto &job = *static_cast<context_job *>(data);
  // An exception that left a thread's start function would end the process through std::terminate,
  // so it is reported here and context stays empty.
  try {
    job.context = context_thread_body(job.assets);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "thread 'generated-context' panicked: %s\n", e.what());
  }
  return nullptr;
}

// The configuration is built on a thread of its own with a generous stack, and handed back.
app_context create_context(asset_table assets) {
  context_job job{assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, context_stack_size);
  pthread_t thread{};
  const int failed = pthread_create(&thread, &attr, run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (failed != 0) {
    stop("unable to create thread with 8MiB stack: " + std::generic_category().message(failed) +
         " (os error " + std::to_string(failed) + ")");
  }
  // Linux limits thread names to 15 characters; "generated-ctx" has 13.
  pthread_setname_np(thread, "generated-ctx");
  pthread_join(thread, nullptr);
  if (!job.context) {
    stop("the generated application context panicked during its creation");
  }
  return std::move(*job.context);
}

} // namespace

int main() {
  // Resolved now: after an update has replaced the file, /proc/self/exe names the old one.
  std::error_code unresolved;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", unresolved);

  auto builder = gtk::shell_builder{};
  builder.service(torvane::update::update_service_registration<gtk::shell>());
  builder.service(gtk::process_service())
      .service(gtk::dialog_service())
      .setup(setup_hook)
      .command_handler(torvane::add_own_commands);

  auto context = create_context(asset_table{torvane::embedded_files()});

  auto built = std::move(builder).build(std::move(context));
  if (!built) {
    stop("Torvane工作台启动失败: " + built.err().message);
  }
  auto app = std::move(built.value());
  const int code = app->run();
  // Read before the reset, which destroys the shell holding the flag.
  const bool again = app->restart_requested();
  app.reset();
  if (again) {
    // A return from this call is treated as a failure. If the link could not be read at startup,
    // /proc/self/exe itself is used.
    const auto failed = gtk::restart_program(unresolved ? "/proc/self/exe" : program.string());
    std::fprintf(stderr, "%s\n", failed.err().message.c_str());
    return 1;
  }
  return code;
}
