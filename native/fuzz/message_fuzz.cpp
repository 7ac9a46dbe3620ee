#include "router/message.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// Counted without recursion, so a deep tree the parser let through is caught, not crashed on.
std::size_t depth_of(const nlohmann::json &root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json *, std::size_t>> pending{{&root, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) {
      continue;
    }
    deepest = std::max(deepest, depth);
    for (const auto &child : *node) {
      pending.emplace_back(&child, depth + 1);
    }
  }
  return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char *>(data), size};
  const auto call = torvane::parse_call(text);
  if (!call) {
    return 0;
  }
  // A call that parses holds an object of arguments within the depth limit (the message's own
  // object and "args" are two of its levels), and survives the dump every reply and event does.
  const auto &msg = call.value();
  if (!msg.args.is_object() || depth_of(msg.args) + 1 > torvane::max_message_depth) {
    __builtin_trap();
  }
  const nlohmann::json again{
      {"service", msg.service ? nlohmann::json(*msg.service) : nlohmann::json()},
      {"command", msg.command},
      {"args", msg.args}};
  const auto reparsed =
      torvane::parse_call(again.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!reparsed || reparsed.value().command != msg.command) {
    __builtin_trap();
  }
  return 0;
}
