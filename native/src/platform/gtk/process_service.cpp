/*
 * Registers restart and exit on the router; each checks its arguments, replies to the page and
 * only then tells the shell to stop.
 */
#include "platform/gtk/process_service.hpp"

#include "router/args.hpp"

namespace torvane::gtk {

registration process_service() {
  return [](shell &app) {
    app.commands().add("process", "restart", [&app](const invocation &inv) {
      if (auto ok = expect_only(inv.args, {}, "restart"); !ok) {
        return inv.reply(ok.err());
      }
      inv.reply(nlohmann::json{});
      app.restart();
    });

    app.commands().add("process", "exit", [&app](const invocation &inv) {
      if (auto ok = expect_only(inv.args, {"code"}, "exit"); !ok) {
        return inv.reply(ok.err());
      }
      const auto code = inv.args.find("code");
      // A missing code passes and becomes 0 below; 3.5 or a quoted 3 is refused before get<int>()
      // could truncate it or throw.
      if (code != inv.args.end() && !code->is_number_integer()) {
        return inv.reply(argument_error("exit", "code", "expected an integer"));
      }
      inv.reply(nlohmann::json{});
      app.exit(code == inv.args.end() ? 0 : code->get<int>());
    });
  };
}

} // namespace torvane::gtk
