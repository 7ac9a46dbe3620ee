#include "router/message.hpp"

#include "config/grants.hpp"
#include "router/args.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

namespace torvane {
namespace {

error bad_message(std::string_view why) {
  return {errc::bad_message, "malformed bridge message: " + std::string{why}};
}

std::string qualified(std::string_view service, std::string_view command) {
  return std::string{service} + "." + std::string{command};
}

// Walks a message without building it: the tree's copy, dump and compare all recurse, so a page
// could end the program with a deep enough payload. Notes the top-level "command" on the way, for
// the error that names it.
class depth_probe : public nlohmann::json_sax<nlohmann::json> {
public:
  explicit depth_probe(std::size_t limit) : m_limit{limit} {}

  [[nodiscard]] bool too_deep() const noexcept { return m_too_deep; }
  [[nodiscard]] const std::string &command() const noexcept { return m_command; }

  bool null() override { return value(); }
  bool boolean(bool /*unused*/) override { return value(); }
  bool number_integer(number_integer_t /*unused*/) override { return value(); }
  bool number_unsigned(number_unsigned_t /*unused*/) override { return value(); }
  bool number_float(number_float_t /*unused*/, const string_t & /*unused*/) override {
    return value();
  }
  bool string(string_t &text) override {
    if (m_key_is_command) {
      m_command = text;
    }
    return value();
  }
  bool binary(binary_t & /*unused*/) override { return value(); }
  bool start_object(std::size_t /*unused*/) override { return enter(); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t /*unused*/) override { return enter(); }
  bool end_array() override { return leave(); }
  bool key(string_t &name) override {
    m_key_is_command = m_depth == 1 && name == "command";
    return true;
  }
  bool parse_error(std::size_t /*unused*/, const std::string & /*unused*/,
                   const nlohmann::detail::exception & /*unused*/) override {
    return false;
  }

private:
  bool value() {
    m_key_is_command = false;
    return true;
  }
  bool enter() {
    m_key_is_command = false;
    // Reading goes on past the limit, building nothing, so the command is found wherever it is.
    if (++m_depth > m_limit) {
      m_too_deep = true;
    }
    return true;
  }
  bool leave() {
    --m_depth;
    return true;
  }

  std::size_t m_limit;
  std::size_t m_depth = 0;
  bool m_too_deep = false;
  bool m_key_is_command = false;
  std::string m_command;
};

// The refusal of a message nested deeper than the limit, or nothing.
std::optional<error> refuse_deep(std::string_view raw) {
  depth_probe probe{max_message_depth};
  const bool well_formed = nlohmann::json::sax_parse(raw, &probe);
  if (!probe.too_deep()) {
    return std::nullopt;
  }
  const auto why = "nested deeper than " + std::to_string(max_message_depth) + " levels";
  if (well_formed && !probe.command().empty()) {
    return argument_error(probe.command(), "args", why);
  }
  return bad_message(why);
}

} // namespace

result<call_message> parse_call(std::string_view raw) {
  // Each level takes an opening and a closing bracket, so most calls are too short to be deep
  // and skip the extra walk.
  if (raw.size() > 2 * max_message_depth) {
    if (auto deep = refuse_deep(raw)) {
      return *deep;
    }
  }
  auto doc = nlohmann::json::parse(raw, nullptr, false);
  if (doc.is_discarded()) {
    return bad_message("not JSON");
  }
  if (!doc.is_object()) {
    return bad_message("not an object");
  }
  for (const auto &[key, value] : doc.items()) {
    if (key != "service" && key != "command" && key != "args") {
      return bad_message("unknown key `" + key + "`");
    }
  }
  for (const auto *const key : {"service", "command", "args"}) {
    if (!doc.contains(key)) {
      return bad_message("missing key `" + std::string{key} + "`");
    }
  }
  auto &service = doc["service"];
  auto &command = doc["command"];
  auto &args = doc["args"];
  if (!service.is_null() && !service.is_string()) {
    return bad_message("`service` must be a string or null");
  }
  if (!command.is_string()) {
    return bad_message("`command` must be a string");
  }
  if (!args.is_object()) {
    return bad_message("`args` must be an object");
  }
  call_message call{std::nullopt, command.get<std::string>(), std::move(args)};
  if (service.is_string()) {
    call.service = service.get<std::string>();
  }
  return call;
}

std::string origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) {
    return {};
  }
  const auto rest = uri.substr(scheme_end + 3);
  const auto authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in the authority would let "torvane://localhost@evil" pass a prefix check.
  if (authority.empty() || authority.find('@') != std::string_view::npos) {
    return {};
  }
  std::string origin{uri.substr(0, scheme_end + 3)};
  origin += authority;
  std::ranges::transform(origin, origin.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

result<void> check_origin(const capability &cap, const caller &from, std::string_view what) {
  if (from.origin.empty() || std::ranges::find(cap.origins, from.origin) == cap.origins.end()) {
    return error{errc::not_allowed, std::string{what} + " not allowed: the page " +
                                        (from.origin.empty() ? "has no origin" : from.origin) +
                                        " is not one of the program's own pages"};
  }
  return {};
}

result<void> check_permission(const capability &cap, const caller &from, std::string_view service,
                              std::string_view command) {
  const auto what = qualified(service, command);
  if (auto origin = check_origin(cap, from, what); !origin) {
    return origin;
  }
  if (std::ranges::find(cap.windows, from.label) == cap.windows.end()) {
    return error{errc::not_allowed,
                 what + " not allowed: window \"" + from.label + "\" has no capability"};
  }
  if (!is_granted(service, command)) {
    return error{errc::not_allowed,
                 what + " not allowed: not granted by capability \"" + cap.identifier + "\""};
  }
  return {};
}

} // namespace torvane
