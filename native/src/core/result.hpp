#pragma once

#include <string>
#include <utility>
#include <variant>

namespace torvane {

enum class errc {
  bad_message,     // the page sent something that is not a well-formed call
  not_allowed,     // the permission check refused the call
  unknown_command, // no such command
  bad_argument,    // the command's arguments do not fit
  unavailable,     // the command exists but this shell does not provide it
  not_found,       // a looked-up thing is missing
  failed,          // the command ran and failed; the message says why

  // The update service's failures. The page maps them by the words in the message, so each has a
  // fixed wording family: network and manifest failures say "valid release JSON", "Failed to
  // fetch" or "timed out", verification failures "signature", refused writes "permission denied".
  network,
  timed_out,
  bad_release,
  signature,
  permission_denied,
  io,
  no_update,
  busy,
  cancelled,
};

struct error {
  errc code;
  std::string message;
};

// A value or an error, for every boundary where outside input arrives.
template <class T> class result {
public:
  result(T value) : m_data{std::in_place_index<0>, std::move(value)} {}
  result(error err) : m_data{std::in_place_index<1>, std::move(err)} {}

  [[nodiscard]] bool ok() const noexcept { return m_data.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] T &value() & { return std::get<0>(m_data); }
  [[nodiscard]] const T &value() const & { return std::get<0>(m_data); }
  [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_data)); }
  [[nodiscard]] const error &err() const { return std::get<1>(m_data); }

private:
  std::variant<T, error> m_data;
};

template <> class result<void> {
public:
  result() = default;
  result(error err) : m_err{std::move(err)}, m_failed{true} {}

  [[nodiscard]] bool ok() const noexcept { return !m_failed; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] const error &err() const { return m_err; }

private:
  error m_err{errc::failed, {}};
  bool m_failed = false;
};

} // namespace torvane
