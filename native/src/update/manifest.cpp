/*
 * Turns the update server's JSON text into a release_manifest and gives up at the first rule the
 * text breaks, so a caller gets a complete manifest or an error. parse_manifest checks the
 * top-level fields and hands each platform entry to parse_platform, while small helpers judge
 * dates, platform names and addresses. Failures are built by invalid and so share one error code
 * and one opening phrase. Signature texts are carried along here, not checked.
 */
#include "manifest.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace torvane::update {
namespace {

using json = nlohmann::json;

// The page recognises manifest failures by the words "valid release JSON", so only the detail
// after the colon may vary.
error invalid(std::string_view detail) {
  return error{errc::bad_release,
               "the update server did not answer with valid release JSON: " + std::string{detail}};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits at the given positions, the other characters exactly as in the pattern.
bool matches(std::string_view s, std::string_view pattern) {
  if (s.size() != pattern.size()) {
    return false;
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A 'd' in the pattern is a placeholder, so a pattern cannot ask for a literal letter d.
    if (pattern[i] == 'd' ? !is_digit(s[i]) : s[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

// Checks neither for non-digits nor for overflow. Callers pass two-character slices that matches
// has already accepted, so "08" gives 8 and the result stays within 0 to 99.
int number(std::string_view s) {
  int n = 0;
  for (const char c : s) {
    n = n * 10 + (c - '0');
  }
  return n;
}

// RFC 3339 date-time: 2026-12-01T08:00:00Z, optional fraction, "Z" or a "+08:00" offset.
bool is_rfc3339(std::string_view s) {
  // Twenty is the 19 characters of date and time plus at least one for the zone, which keeps
  // zone.front() below valid.
  if (s.size() < 20 || !matches(s.substr(0, 19), "dddd-dd-ddTdd:dd:dd")) {
    return false;
  }
  const int month = number(s.substr(5, 2));
  const int day = number(s.substr(8, 2));
  // The day is not compared with the month's length, so 2026-02-31 passes. Second 60 is allowed
  // for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > 31 || number(s.substr(11, 2)) > 23 ||
      number(s.substr(14, 2)) > 59 || number(s.substr(17, 2)) > 60) {
    return false;
  }
  auto zone = s.substr(19);
  if (zone.front() == '.') {
    // The count includes the dot: ".5Z" gives 2 and passes, while ".Z" gives 1 and is refused for
    // having no digit.
    const auto digits = std::find_if_not(zone.begin() + 1, zone.end(), is_digit) - zone.begin();
    if (digits < 2) {
      return false;
    }
    zone.remove_prefix(static_cast<std::size_t>(digits));
  }
  if (zone == "Z") {
    return true;
  }
  return (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
          matches(zone.substr(1), "dd:dd") && number(zone.substr(1, 2)) <= 23 &&
          number(zone.substr(4, 2)) <= 59);
}

// Splits at the first dash and allows no dash in either part, so "linux-x86_64" passes while
// "linux", "linux-" and "linux-x86-64" fail.
bool is_platform_key(std::string_view key) {
  const auto dash = key.find('-');
  const auto part_ok = [](std::string_view p) {
    return !p.empty() && std::all_of(p.begin(), p.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || is_digit(c) || c == '_';
    });
  };
  return dash != std::string_view::npos && part_ok(key.substr(0, dash)) &&
         part_ok(key.substr(dash + 1));
}

// Packages are only ever fetched over verified TLS.
bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) {
    return false;
  }
  const auto host = url.substr(scheme.size());
  return !host.empty() && host.front() != '/' &&
         std::none_of(url.begin(), url.end(), [](char c) { return c <= ' ' || c == 0x7f; });
}

// Returns one offending key for the error message, or nullopt when every key of the object is
// allowed.
template <std::size_t N>
std::optional<std::string> unknown_key(const json &object,
                                       const std::array<std::string_view, N> &allowed) {
  for (const auto &[key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      return key;
    }
  }
  return std::nullopt;
}

result<platform_release> parse_platform(std::string_view name, const json &entry) {
  const auto where = "platform \"" + std::string{name} + "\"";
  if (!entry.is_object()) {
    return invalid(where + " is not an object");
  }
  if (const auto key = unknown_key(entry, std::array<std::string_view, 2>{"url", "signature"})) {
    return invalid(where + " has an unknown key \"" + *key + "\"");
  }
  platform_release out;
  // Pairs each required key with the member it fills, so both go through the same checks for
  // presence, type and emptiness.
  for (const auto &[key, target] :
       {std::pair{"url", &out.url}, std::pair{"signature", &out.signature}}) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
      return invalid(where + " lacks \"" + key + "\"");
    }
    // The type test must come first, because get_ref throws when the value is not a string.
    if (!it->is_string() || it->get_ref<const std::string &>().empty()) {
      return invalid(where + ": \"" + key + "\" must be a non-empty string");
    }
    *target = it->get<std::string>();
  }
  if (!is_https_url(out.url)) {
    return invalid(where + ": \"url\" must be an https:// address");
  }
  return out;
}

} // namespace

result<release_manifest> parse_manifest(std::string_view text) {
  // The false argument turns exceptions off; malformed text then yields a discarded value, which
  // has to be tested before anything else.
  const auto root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    return invalid("not JSON");
  }
  if (!root.is_object()) {
    return invalid("not a JSON object");
  }
  if (const auto key = unknown_key(
          root, std::array<std::string_view, 4>{"version", "notes", "pub_date", "platforms"})) {
    return invalid("unknown key \"" + *key + "\"");
  }

  release_manifest out;
  const auto version = root.find("version");
  if (version == root.end()) {
    return invalid("missing \"version\"");
  }
  if (!version->is_string()) {
    return invalid("\"version\" must be a string");
  }
  out.version = version->get<std::string>();
  // The version is kept both as text and parsed. A string that parse_semver refuses rejects the
  // manifest, with the parser's message as the detail.
  auto parsed = parse_semver(out.version);
  if (!parsed) {
    return invalid(parsed.err().message);
  }
  out.parsed_version = std::move(parsed).value();

  // Notes and date may be absent, which leaves their optionals empty, but a present value of the
  // wrong type is still an error, null included.
  if (const auto notes = root.find("notes"); notes != root.end()) {
    if (!notes->is_string()) {
      return invalid("\"notes\" must be a string");
    }
    out.notes = notes->get<std::string>();
  }
  if (const auto date = root.find("pub_date"); date != root.end()) {
    if (!date->is_string() || !is_rfc3339(date->get_ref<const std::string &>())) {
      return invalid("\"pub_date\" must be an RFC 3339 date-time");
    }
    out.pub_date = date->get<std::string>();
  }

  const auto platforms = root.find("platforms");
  if (platforms == root.end()) {
    return invalid("missing \"platforms\"");
  }
  if (!platforms->is_object() || platforms->empty()) {
    return invalid("\"platforms\" must be a non-empty object");
  }
  // Entries for other platforms are checked just as strictly as the running one, so a single bad
  // entry rejects the manifest for everyone.
  for (const auto &[name, entry] : platforms->items()) {
    if (!is_platform_key(name)) {
      return invalid('"' + name + R"(" is not a platform name like "linux-x86_64")");
    }
    auto release = parse_platform(name, entry);
    if (!release) {
      return release.err();
    }
    out.platforms.emplace(name, std::move(release).value());
  }
  return out;
}

// Chosen at compile time. The names have to match the manifest's platform keys exactly, and an
// unlisted target stops the build instead of failing at run time.
std::string_view current_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__linux__) && defined(__i386__)
  return "linux-i686";
#elif defined(__linux__) && defined(__arm__)
  return "linux-armv7";
#else
#error "no update platform name for this target"
#endif
}

} // namespace torvane::update
