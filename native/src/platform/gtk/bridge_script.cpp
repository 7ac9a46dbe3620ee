/*
 * Builds two pieces of JavaScript: the bridge object a page calls, and the call that hands it a
 * channel message. invoke sends a JSON string to the native handler and settles its promise from
 * the ok, value and error fields of the reply. Channel messages carry an index, and __deliver
 * holds early ones until the gap is filled: if index 1 comes before 0 it waits, then both run as
 * 0, 1.
 */
#include "platform/gtk/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace torvane::gtk {

std::string bridge_script(std::string_view label) {
  // The reply arrives as a JSON envelope so a failed command rejects with its own plain text,
  // not with an Error object of the web view's making.
  static constexpr std::string_view body = R"js(
  const handler = window.webkit.messageHandlers.torvane;
  const receivers = new Map();
  let nextChannel = 1;
  const bridge = {
    label,
    invoke(service, command, args = {}) {
      let message;
      try {
        message = JSON.stringify({ service, command, args });
      } catch (e) {
        return Promise.reject(String(e));
      }
      return handler.postMessage(message).then(
        (raw) => {
          const reply = JSON.parse(raw);
          if (reply.ok) return reply.value;
          throw reply.error;
        },
        (e) => {
          throw e instanceof Error ? e.message : String(e);
        },
      );
    },
    openChannel(onmessage) {
      const id = nextChannel++;
      receivers.set(id, { next: 0, held: new Map(), onmessage });
      return id;
    },
    closeChannel(id) {
      receivers.delete(id);
    },
    __deliver(id, index, message) {
      const receiver = receivers.get(id);
      if (!receiver) return;
      receiver.held.set(index, message);
      while (receiver.held.has(receiver.next)) {
        const next = receiver.held.get(receiver.next);
        receiver.held.delete(receiver.next);
        receiver.next += 1;
        try {
          receiver.onmessage(next);
        } catch (e) {
          console.error(e);
        }
      }
    },
  };
  Object.defineProperty(window, "__TORVANE__", { value: Object.freeze(bridge) });
})();
)js";
  // Opens the function that the last line of body closes. dump() quotes and escapes the label into
  // a string literal, and the "in" test keeps an existing bridge, with its open channels, from
  // being replaced.
  return "(() => {\n  if (\"__TORVANE__\" in window) return;\n  const label = " +
         nlohmann::json(label).dump() + ";" + std::string{body};
}

// The json text is pasted in as a JavaScript expression, so it must be complete, valid JSON.
// Channel 3 and index 0 give __deliver(3,0,...), and the ?. makes the script do nothing on a page
// without the bridge.
std::string deliver_script(std::uint64_t channel, std::uint64_t index, std::string_view json) {
  return "window.__TORVANE__?.__deliver(" + std::to_string(channel) + "," + std::to_string(index) +
         "," + std::string{json} + ");";
}

} // namespace torvane::gtk
