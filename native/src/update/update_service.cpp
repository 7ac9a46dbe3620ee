/*
 * Finds, downloads, verifies and installs releases on a worker thread, and hands each result back
 * as a posted task. A check remembers the release it found, a download needs that release and
 * leaves a verified package, and an install consumes the package. The worker reads only the shared
 * const context and its own copies. Mutable state is reached from posted tasks, through a weak
 * pointer, and from the public methods without a lock, so those methods must be called on the
 * posting thread. A busy flag keeps operations from overlapping.
 */
#include "update_service.hpp"

#include "installer.hpp"
#include "manifest.hpp"
#include "minisign.hpp"
#include "package_file.hpp"
#include "version.hpp"

#include <nlohmann/json.hpp>
#include <unistd.h>
#include <utility>

namespace torvane::update {
namespace {

constexpr std::size_t max_manifest_bytes = 1024UL * 1024;
// Progress events are merged up to this size so a fast link does not flood the page.
constexpr std::uint64_t progress_step = 64UL * 1024;

struct found_release {
  update_info info;
  std::string url;
  std::string signature;
  // What the signature must have been made for: the manifest is not signed, the comment is.
  signed_release identity;
};

// The package's file name: the last segment of its address's path.
std::string file_name_of(std::string_view url) {
  // The query goes first, since a slash inside it would otherwise win the search:
  // "/dl/app-2.1.0.bin?from=a/b" gives "app-2.1.0.bin". Without a slash rfind returns npos, and
  // npos + 1 wraps to 0, which keeps the whole text.
  const auto path = url.substr(0, url.find_first_of("?#"));
  return std::string{path.substr(path.rfind('/') + 1)};
}

download_event started_event(std::optional<std::uint64_t> length) {
  download_event e;
  e.content_length = length;
  return e;
}

download_event progress_event(std::uint64_t bytes) {
  download_event e;
  e.what = download_event::kind::progress;
  e.chunk_length = bytes;
  return e;
}

download_event finished_event() {
  download_event e;
  e.what = download_event::kind::finished;
  return e;
}

// Everything the worker needs from the service. It is shared as const, and the worker holds its
// own reference to it.
struct context {
  update_settings settings;
  https_client client;
};

// Puts the address in front of other errors, so that with several endpoints the failing one can be
// told. The error code stays the same either way.
error check_failure(std::string_view url, const error &e) {
  if (e.code == errc::bad_release || e.code == errc::cancelled) {
    return e;
  }
  return error{e.code,
               "Could not fetch a valid release JSON from " + std::string{url} + ": " + e.message};
}

result<std::optional<found_release>> fetch_from(const context &ctx, const std::string &url,
                                                const semver &current,
                                                std::chrono::milliseconds timeout,
                                                const std::stop_token &stop) {
  // rfind at position 0 is a case-sensitive starts-with test. Only this endpoint fails;
  // fetch_release still tries the next one.
  if (url.rfind("https://", 0) != 0) {
    return error{errc::bad_release, "the update endpoint " + url + " is not an https:// address"};
  }
  auto response = ctx.client.get_text(url, timeout, max_manifest_bytes, stop);
  if (!response) {
    return check_failure(url, response.err());
  }
  // The server's way of saying "nothing newer".
  if (response.value().status == 204) {
    return std::optional<found_release>{};
  }
  if (response.value().status < 200 || response.value().status >= 300) {
    return check_failure(url, error{errc::network, "the server answered HTTP " +
                                                       std::to_string(response.value().status)});
  }
  auto manifest = parse_manifest(response.value().body);
  if (!manifest) {
    return manifest.err();
  }
  const auto &m = manifest.value();
  // Decided before the platform lookup, so a release without a package for this platform is an
  // error only when it is newer than the running version.
  if (!is_newer(m.parsed_version, current)) {
    return std::optional<found_release>{};
  }
  const auto entry = m.platforms.find(ctx.settings.platform);
  if (entry == m.platforms.end()) {
    return error{errc::bad_release,
                 "the update server did not answer with valid release JSON: release " + m.version +
                     " has no package for " + ctx.settings.platform};
  }
  return std::optional<found_release>{found_release{
      .info = {.version = m.version,
               .current_version = ctx.settings.current_version,
               .date = m.pub_date,
               .body = m.notes},
      .url = entry->second.url,
      .signature = entry->second.signature,
      .identity = {.version = m.version, .file = file_name_of(entry->second.url)},
  }};
}

result<std::optional<found_release>>
fetch_release(const context &ctx, std::chrono::milliseconds timeout, const std::stop_token &stop) {
  auto current = parse_semver(ctx.settings.current_version);
  if (!current) {
    return current.err();
  }
  std::optional<error> last;
  // The first endpoint that answers ends the search, even when it reports nothing newer; later
  // ones are asked only after an error. Each try gets the full timeout, so three endpoints at
  // 30'000 ms can take about 90 seconds. After a stop request the current result is returned and
  // no further server is asked.
  for (const auto &url : ctx.settings.endpoints) {
    auto found = fetch_from(ctx, url, current.value(), timeout, stop);
    if (found || stop.stop_requested()) {
      return found;
    }
    last = found.err();
  }
  // Relies on at least one endpoint: check refuses an empty list before it starts the worker, so
  // the loop has stored an error by now.
  return *last;
}

// Downloads and verifies; the package exists on disk only if this succeeds.
result<std::filesystem::path> download_verified(const context &ctx, const found_release &release,
                                                std::chrono::milliseconds timeout,
                                                const std::function<void(download_event)> &emit,
                                                const std::stop_token &stop) {
  // A signature that cannot be read fails before any byte is fetched.
  const auto key = parse_public_key(ctx.settings.pubkey);
  if (!key) {
    return key.err();
  }
  const auto sig = parse_signature(release.signature);
  if (!sig) {
    return sig.err();
  }
  // An old package offered as a newer release is refused before a byte of it is fetched; the
  // comment itself is proven by verify_file below, against the same signature.
  if (auto meant = check_signed_release(sig.value(), release.identity); !meant) {
    return meant.err();
  }
  if (ctx.settings.program.empty()) {
    return error{errc::io, "cannot find the installed program to update"};
  }
  auto staged = staged_package::create_beside(ctx.settings.program);
  if (!staged) {
    return staged.err();
  }
  // Bytes received but not yet reported. With 40 KiB chunks, the second brings the count to 80
  // KiB, past the 64 KiB step, and a single event reports 81,920 bytes.
  std::uint64_t pending = 0;
  const auto flush = [&] {
    if (pending > 0) {
      emit(progress_event(pending));
      pending = 0;
    }
  };
  const download_observer observer{
      .started = [&](std::optional<std::uint64_t> length) { emit(started_event(length)); },
      .received =
          [&](std::size_t bytes) {
            pending += bytes;
            if (pending >= progress_step) {
              flush();
            }
          },
  };
  if (auto got = ctx.client.download(release.url, staged.value().fd(), timeout, observer, stop);
      !got) {
    auto e = got.err();
    if (e.code == errc::network || e.code == errc::timed_out) {
      e.message = "Failed to fetch the update package from " + release.url + ": " + e.message;
    }
    return e;
  }
  // Reports the remainder below one step, so the chunk lengths add up to the bytes received.
  // Finished marks the end of the transfer only: the steps after it can still fail, and that
  // failure travels in the returned result.
  flush();
  emit(finished_event());
  if (auto flushed = staged.value().finish(); !flushed) {
    return flushed.err();
  }
  if (auto verified = verify_file(key.value(), sig.value(), staged.value().path()); !verified) {
    return verified.err();
  }
  // Reached only after the signature has matched; every earlier return leaves the staged package
  // to its destructor.
  return std::move(staged).value().keep();
}

result<void> install_verified(const context &ctx, const std::filesystem::path &package,
                              const found_release &release) {
  // Hands over signature, key and identity again instead of relying on the download's check, since
  // the file may have lain on disk between the two calls.
  return verify_and_install(package, release.signature, ctx.settings.pubkey, release.identity,
                            ctx.settings.program);
}

std::shared_ptr<const context> make_context(update_settings settings) {
  // Built before settings is moved from, because it reads settings.https.
  https_client client{settings.https};
  return std::make_shared<const context>(
      context{.settings = std::move(settings), .client = std::move(client)});
}

} // namespace

// The mutable half of the service. Worker lambdas hold it weakly, so a result that arrives after
// the service is gone finds nothing to update.
struct update_service::state {
  std::shared_ptr<const context> ctx;
  std::function<void()> restart;
  std::optional<found_release> pending;
  // A verified package waiting for install, with the release it was checked against.
  std::optional<std::pair<std::filesystem::path, found_release>> downloaded;
  // Stays true until the posted completion runs, not just until the worker ends, so no operation
  // can start while a result is still queued.
  bool busy = false;
  // The running operation's callbacks stay here, on the posting thread, so they are never
  // destroyed on the worker.
  event_fn on_event;
  done_fn<void> done;
  done_fn<std::optional<update_info>> done_check;

  // The destructor deletes the downloaded package, so a copy would remove a file that its twin
  // still refers to.
  state(const state &) = delete;
  state &operator=(const state &) = delete;
  state(state &&) = delete;
  state &operator=(state &&) = delete;
  state(std::shared_ptr<const context> c, std::function<void()> r)
      : ctx{std::move(c)}, restart{std::move(r)} {}
  ~state() { drop_download(); }

  void drop_download() {
    if (downloaded) {
      ::unlink(downloaded->first.c_str());
      downloaded.reset();
    }
  }

  // Clears busy and takes the callback out before calling it. The callback may therefore start the
  // next operation at once, and the done it installs is not overwritten afterwards. Dropping
  // on_event makes any later event task do nothing.
  void finish(result<void> outcome) {
    busy = false;
    on_event = nullptr;
    auto callback = std::exchange(done, nullptr);
    callback(std::move(outcome));
  }

  // Keeps a verified package for the install that follows.
  void finish_download(result<std::filesystem::path> package, found_release release) {
    if (!package) {
      finish(package.err());
      return;
    }
    // Stored before finish, so the callback can already call install.
    downloaded.emplace(std::move(package).value(), std::move(release));
    finish({});
  }

  // The page hears of the install before the program restarts.
  void finish_install(result<void> outcome) {
    // Read before outcome is moved from; a failed install is answered without a restart.
    const bool installed = outcome.ok();
    finish(std::move(outcome));
    if (installed) {
      restart();
    }
  }
};

void to_json(nlohmann::json &out, const update_info &info) {
  out = {{"version", info.version}, {"currentVersion", info.current_version}};
  if (info.date) {
    out["date"] = *info.date;
  }
  if (info.body) {
    out["body"] = *info.body;
  }
}

void to_json(nlohmann::json &out, const download_event &event) {
  switch (event.what) {
  case download_event::kind::started:
    // data is an empty object when the length is unknown, so a reader can look up contentLength
    // without testing for data first.
    out = {{"event", "Started"}, {"data", nlohmann::json::object()}};
    if (event.content_length) {
      out["data"]["contentLength"] = *event.content_length;
    }
    return;
  case download_event::kind::progress:
    out = {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    return;
  case download_event::kind::finished:
    out = {{"event", "Finished"}};
    return;
  }
}

update_service::update_service(update_settings settings, post_fn post,
                               std::function<void()> restart)
    : m_state{std::make_shared<state>(make_context(std::move(settings)), std::move(restart))},
      m_post{std::move(post)} {}

// The jthread requests a stop and joins, so destruction waits for the running operation. A
// transfer gets the stop token, but an install does not and runs to its end. The state goes
// afterwards and deletes a package still waiting for install.
update_service::~update_service() = default;

// Callers must have checked busy. Assigning to m_worker joins the previous thread, which has
// posted its completion by then and only has to return, so the wait is short.
void update_service::run(std::function<void(std::stop_token)> work) {
  m_state->busy = true;
  m_worker = std::jthread{std::move(work)};
}

// Refusals call done directly on the calling thread, before anything is stored; results of a
// started check arrive through post.
void update_service::check(std::chrono::milliseconds timeout,
                           done_fn<std::optional<update_info>> done) {
  // Not the network's fault and nothing to retry: the page stops asking on these words.
  if (const auto &s = m_state->ctx->settings; s.endpoints.empty() || s.pubkey.empty()) {
    done(error{errc::unavailable, "updates are not configured in this build"});
    return;
  }
  if (m_state->busy) {
    done(error{errc::busy, "an update operation is already running"});
    return;
  }
  m_state->done_check = std::move(done);
  run([ctx = m_state->ctx, weak = std::weak_ptr{m_state}, post = m_post,
       timeout](const std::stop_token &stop) {
    auto found = fetch_release(*ctx, timeout, stop);
    post([weak, found = std::move(found)]() mutable {
      // Locked inside the posted task and not on the worker, so the worker can never hold the last
      // reference and destroy the state there.
      const auto s = weak.lock();
      if (!s) {
        return;
      }
      s->busy = false;
      auto callback = std::exchange(s->done_check, nullptr);
      if (!found) {
        callback(found.err());
        return;
      }
      if (!found.value()) {
        callback(std::optional<update_info>{});
        return;
      }
      // Kept after a download too, so a failed one can be repeated without another check.
      s->pending = *found.value();
      callback(std::optional<update_info>{s->pending->info});
    });
  });
}

void update_service::download(std::chrono::milliseconds timeout, event_fn on_event,
                              done_fn<void> done) {
  start_download(timeout, std::move(on_event), std::move(done), false);
}

void update_service::download_and_install(std::chrono::milliseconds timeout, event_fn on_event,
                                          done_fn<void> done) {
  start_download(timeout, std::move(on_event), std::move(done), true);
}

void update_service::start_download(std::chrono::milliseconds timeout, event_fn on_event,
                                    done_fn<void> done, bool then_install) {
  if (m_state->busy) {
    done(error{errc::busy, "an update operation is already running"});
    return;
  }
  if (!m_state->pending) {
    done(error{errc::no_update, "no update to download: check for updates first"});
    return;
  }
  // Deletes the package of an earlier download, so if this attempt fails, install has nothing to
  // work on.
  m_state->drop_download();
  m_state->on_event = std::move(on_event);
  m_state->done = std::move(done);
  run([ctx = m_state->ctx, weak = std::weak_ptr{m_state}, post = m_post,
       release = *m_state->pending, timeout, then_install](const std::stop_token &stop) {
    // Called on the worker while download_verified runs, hence the captures by reference. The
    // posted task gets its own copies, because it may run after the worker's lambda has ended.
    const auto emit = [&](download_event event) {
      post([weak, event] {
        if (const auto s = weak.lock(); s && s->on_event) {
          s->on_event(event);
        }
      });
    };
    auto package = download_verified(*ctx, release, timeout, emit, stop);
    // A failed download_and_install is reported here as well; only a verified package goes on to
    // be installed by the same worker.
    if (!then_install || !package) {
      post([weak, package = std::move(package), release]() mutable {
        if (const auto s = weak.lock()) {
          s->finish_download(std::move(package), std::move(release));
        } else if (package) {
          // Nobody is left to install it.
          ::unlink(package.value().c_str());
        }
      });
      return;
    }
    // The capture initialiser is evaluated before post is called, so the installation runs on the
    // worker and only its outcome travels to the posting thread.
    post([weak, installed = install_verified(*ctx, package.value(), release)]() mutable {
      if (const auto s = weak.lock()) {
        s->finish_install(std::move(installed));
      }
    });
  });
}

void update_service::install(done_fn<void> done) {
  if (m_state->busy) {
    done(error{errc::busy, "an update operation is already running"});
    return;
  }
  if (!m_state->downloaded) {
    done(error{errc::no_update, "no downloaded update to install: download it first"});
    return;
  }
  m_state->done = std::move(done);
  // Taking the package out of the state means a failed install needs a new download, and
  // drop_download cannot delete the file while the worker is using it.
  auto [package, release] = *std::exchange(m_state->downloaded, std::nullopt);
  run([ctx = m_state->ctx, weak = std::weak_ptr{m_state}, post = m_post,
       package = std::move(package), release = std::move(release)](const std::stop_token &) {
    post([weak, installed = install_verified(*ctx, package, release)]() mutable {
      if (const auto s = weak.lock()) {
        s->finish_install(std::move(installed));
      }
    });
  });
}

} // namespace torvane::update
