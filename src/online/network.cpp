/*
 * Ties the online services together and picks the backend they talk to. Network builds the HTTP
 * client, the backend client and the platform sign-in around one completion queue, and its
 * update() drains that queue, which is where their handlers run. The backend's address is worked
 * out again on every call, in the order override, BackendUrl setting, embedded server; the last is
 * started only when first needed. The override and the provider live outside the component, so
 * they can be set before it exists.
 */
#include "online/network.h"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "engine/engine.h"

namespace cadence::online {

namespace {
// A function-local static is built on first use, so the setters work however early they are
// called.
std::string& backend_override() {
  static std::string url;
  return url;
}
BackendProvider*& provider() {
  static BackendProvider* p = nullptr;
  return p;
}
int64_t frame_now() { return Engine::exists() ? engine().time().frame_count() : 0; }
}  // namespace

void Network::reflect(Reflect<Network>& r) {
  // First in every Update pass, so an answer's handler runs before the frame's other behaviours look.
  r.name("Network").order(-10000);
}

void Network::set_backend_override(std::string url) { backend_override() = std::move(url); }
void Network::set_backend_provider(BackendProvider* p) { provider() = p; }

Network& Network::instance() { return instance_.find_or_create("Network"); }

Network::Network() {
  http_ = std::make_unique<HttpClient>(queue_, frame_now);
  // The client keeps this function and asks it on each call, so the constructor neither reads
  // settings nor starts a server.
  backend_ = std::make_unique<BackendClient>(*http_, [this](std::string& why) { return backend_url(&why); });
  platform_ = std::make_unique<PlatformGames>(
      queue_, frame_now, [](const std::string& secret, const std::string& account, int64_t now) {
        return provider() ? provider()->platform_code(secret, account, now) : std::string();
      });
}

Network::~Network() {
  // Workers first, so no answer is queued while the rest comes down; then the backend they talked to.
  http_.reset();
  // Leftover completions are dropped unrun: those from BackendClient::call hold a pointer to the
  // client, which is about to go.
  queue_.clear();
  embedded_.reset();
}

void Network::awake() {
  engine().scenes().dont_destroy_on_load(game_object());
  Settings& settings = engine().settings();
  // A device signed in to the platform, for trying platform sign-in on a desktop.
  std::string account = settings.get_string("PlatformAccount", "");
  if (!account.empty()) {
    std::string secret;
    try {
      if (!provider()) throw std::runtime_error("no backend provider");
      std::string file = settings.get_string("PlatformSecretFile", "");
      secret = provider()->platform_secret(file.empty() ? engine().config().data_dir / "backend" / "platform.key"
                                                        : std::filesystem::path(file));
    } catch (const std::exception& e) {
      engine().log().warning(std::string("online: no platform secret: ") + e.what());
    }
    // The account is set even when no secret could be had; the secret is then empty and the
    // warning above is the only sign.
    platform_->set_account(account, secret);
  }
}

void Network::update() { queue_.drain(engine().time().frame_count()); }

void Network::on_destroy() { instance_.release(*this); }

namespace {
// "http://host:8790/" and "http://host:8790" name the same backend; the paths are added to it.
std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}
}  // namespace

std::string Network::backend_url(std::string* why) {
  if (!backend_override().empty()) return without_trailing_slash(backend_override());
  Settings& settings = engine().settings();
  std::string configured = settings.get_string("BackendUrl", "");
  if (!configured.empty()) return without_trailing_slash(configured);
  // Reported once per Network, as this function runs for every backend call.
  if (!settings.damaged_copy().empty() && !damaged_settings_reported_) {
    // The address may have been in the damaged file: signing in elsewhere must not go unsaid.
    damaged_settings_reported_ = true;
    engine().log().warning(fmt::format(
        "online: no backend address (BackendUrl) is set; the stored settings were damaged and are kept as '{}': "
        "if they named a backend, set it again. Using the backend built into the game",
        settings.damaged_copy().string()));
  }
  // A failed start leaves its reason in embedded_error_, which bars a second attempt: later calls
  // get an empty address and the same reason for as long as this object lives.
  if (!embedded_ && embedded_error_.empty()) start_embedded();
  if (!embedded_ && why) *why = embedded_error_;
  return embedded_ ? embedded_->url() : std::string();
}

void Network::start_embedded() {
  const EngineConfig& config = engine().config();
  std::filesystem::path folder = config.data_dir / "backend";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // create_directories reports no error for a folder that already exists, even a read-only one, so
  // write access is tested separately. Its errno goes into the same ec, and both failures share
  // the branch below.
  if (!ec && ::access(folder.c_str(), W_OK) != 0) ec = std::error_code(errno, std::generic_category());
  if (ec) {
    embedded_error_ = fmt::format("the data folder '{}' cannot be written ({}), so the built-in backend cannot keep "
                                  "its database there; choose a writable folder (--data-dir) or a backend (--backend)",
                                  folder.string(), ec.message());
    engine().log().error("online: " + embedded_error_);
    return;
  }
  try {
    if (!provider()) throw std::runtime_error("this build has no backend to start");
    embedded_ = provider()->start(engine().config());
    engine().log().info(fmt::format("online: backend running in the game at {}", embedded_->url()));
  } catch (const std::exception& e) {
    // url() in the log line above can throw after embedded_ was assigned. Resetting it keeps the
    // rule that a backend and an error are never both held.
    embedded_.reset();
    embedded_error_ = std::string("the built-in backend could not start: ") + e.what();
    engine().log().error("online: " + embedded_error_);
  }
}

}  // namespace cadence::online
