#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace torvane::update {

// The page maps failures by the words in `message`, so each code has a fixed wording family:
// network and manifest failures say "valid release JSON", "Failed to fetch" or "timed out",
// verification failures "signature", refused writes "permission denied".
enum class errc {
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

template <class T> class result {
public:
  result(T value) : m_value{std::in_place_index<0>, std::move(value)} {}
  result(::torvane::update::error e) : m_value{std::in_place_index<1>, std::move(e)} {}

  [[nodiscard]] bool ok() const noexcept { return m_value.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] const T &value() const & { return std::get<0>(m_value); }
  [[nodiscard]] T &value() & { return std::get<0>(m_value); }
  [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_value)); }
  [[nodiscard]] const ::torvane::update::error &err() const & { return std::get<1>(m_value); }

private:
  std::variant<T, ::torvane::update::error> m_value;
};

template <> class result<void> {
public:
  result() = default;
  result(::torvane::update::error e) : m_error{std::move(e)}, m_ok{false} {}

  [[nodiscard]] bool ok() const noexcept { return m_ok; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] const ::torvane::update::error &err() const & { return m_error; }

private:
  ::torvane::update::error m_error{};
  bool m_ok = true;
};

inline ::torvane::update::error make_error(errc code, std::string message) {
  return {code, std::move(message)};
}

} // namespace torvane::update
