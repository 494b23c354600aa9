#include "online/network.h"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "backend/config.h"
#include "backend/server.h"
#include "engine/engine.h"

namespace cadence {

Ref<Network> Network::instance_;

namespace {
std::string& backend_override() {
  static std::string url;
  return url;
}
int64_t frame_now() { return Engine::exists() ? engine().time().frame_count() : 0; }
}  // namespace

void Network::reflect(Reflect<Network>& r) {
  // First in every Update pass, so an answer's handler runs before the frame's other behaviours look.
  r.name("Network").order(-10000);
}

void Network::set_backend_override(std::string url) { backend_override() = std::move(url); }

Network& Network::instance() {
  if (Network* n = instance_.get()) return *n;
  if (auto* found = engine().find_object_of_type<Network>()) return *(instance_ = found).get();
  GameObject& object = engine().create_object("Network");
  auto& created = object.add_component<Network>();
  instance_ = created;
  return created;
}

Network::Network() {
  http_ = std::make_unique<HttpClient>(queue_, frame_now);
  backend_ = std::make_unique<BackendClient>(*http_, [this](std::string& why) { return backend_url(&why); });
  platform_ = std::make_unique<PlatformGames>(queue_, frame_now);
}

Network::~Network() {
  // Workers first, so no answer is queued while the rest comes down; then the backend they talked to.
  http_.reset();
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
      std::string file = settings.get_string("PlatformSecretFile", "");
      secret = backend::load_or_create_secret(file.empty() ? engine().config().data_dir / "backend" / "platform.key"
                                                           : std::filesystem::path(file));
    } catch (const std::exception& e) {
      engine().log().warning(std::string("online: no platform secret: ") + e.what());
    }
    platform_->set_account(account, secret);
  }
}

void Network::update() { queue_.drain(engine().time().frame_count()); }

void Network::on_destroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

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
  if (!settings.damaged_copy().empty() && !damaged_settings_reported_) {
    // The address may have been in the damaged file: signing in elsewhere must not go unsaid.
    damaged_settings_reported_ = true;
    engine().log().warning(fmt::format(
        "online: no backend address (BackendUrl) is set; the stored settings were damaged and are kept as '{}': "
        "if they named a backend, set it again. Using the backend built into the game",
        settings.damaged_copy().string()));
  }
  if (!embedded_ && embedded_error_.empty()) start_embedded();
  if (!embedded_ && why) *why = embedded_error_;
  return embedded_ ? embedded_->url() : std::string();
}

void Network::start_embedded() {
  const EngineConfig& config = engine().config();
  std::filesystem::path folder = config.data_dir / "backend";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec && ::access(folder.c_str(), W_OK) != 0) ec = std::error_code(errno, std::generic_category());
  if (ec) {
    embedded_error_ = fmt::format("the data folder '{}' cannot be written ({}), so the built-in backend cannot keep "
                                  "its database there; choose a writable folder (--data-dir) or a backend (--backend)",
                                  folder.string(), ec.message());
    engine().log().error("online: " + embedded_error_);
    return;
  }
  try {
    std::filesystem::path title = config.content_dir / "backend" / "backend.json";
    backend::BackendConfig c = std::filesystem::exists(title) ? backend::BackendConfig::load(title)
                                                              : backend::BackendConfig{};
    c.host = "127.0.0.1";
    c.port = 0;
    c.threads = 4;
    c.database = folder / "cadence-backend.db";
    c.platform_secret = backend::load_or_create_secret(folder / "platform.key");
    embedded_ = std::make_unique<backend::BackendServer>(backend::make_sqlite_service(std::move(c)));
    embedded_->start();
    engine().log().info(fmt::format("online: backend running in the game at {}", embedded_->url()));
  } catch (const std::exception& e) {
    embedded_.reset();
    embedded_error_ = std::string("the built-in backend could not start: ") + e.what();
    engine().log().error("online: " + embedded_error_);
  }
}

}  // namespace cadence
