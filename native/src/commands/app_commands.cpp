#include "commands/app_commands.hpp"

#include "router/args.hpp"

namespace torvane {
namespace {

command_handler getter(std::string command, nlohmann::json value) {
  return [command = std::move(command), value = std::move(value)](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {}, command); !ok) {
      return inv.reply(ok.err());
    }
    inv.reply(value);
  };
}

} // namespace

void add_app_commands(router &r, const identity &app, std::string shell_version) {
  r.add("app", "version", getter("version", app.version));
  r.add("app", "name", getter("name", app.product_name));
  r.add("app", "identifier", getter("identifier", app.identifier));
  r.add("app", "shell_version", getter("shell_version", std::move(shell_version)));
  r.add("app", "supports_multiple_windows", getter("supports_multiple_windows", true));
  // Run from the build tree or an install prefix; there is no installer bundle to name.
  r.add("app", "bundle_type", getter("bundle_type", nullptr));
}

} // namespace torvane
