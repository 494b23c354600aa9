// Fuzzes the client's reading of the version page. The first byte picks the reader (GameUpdate or its variant
// VersionCheck) and how the request ends (answered with a status, unreachable, or failed another way); the second
// byte is the status; the rest holds, split by the byte 0x1e, this build's version text, the text the reader held
// before, GameUpdate's page address (empty: the backend's page) and the page's body (or the failure's text).
// Every reader asks once and finishes: the notice shows exactly when the two texts differ, the text kept is the
// body, the previous text (GameUpdate on a failure) or the failure's text (the variant when unreachable), and the
// comparison's log line names both texts as they are.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "online/http_client.h"
#include "online/network.h"
#include "online/version_check.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using namespace cadence;
using namespace cadence::online;

namespace {

constexpr char kBackend[] = "http://version.fuzz.invalid:8080";

// What the transport answers with the next request, and what it was asked.
struct Page {
  HttpResponse response;
  int asked = 0;
  std::string method, url;
};

struct Game {
  Game() {
    engine = std::make_unique<Engine>(EngineConfig{CADENCE_CONTENT_DIR, data.path(), 1});
    engine->log().set_stderr_silenced(true);
    engine->settings().set_string("BackendUrl", kBackend);
    Network::instance().http().set_transport(
        [this](const std::string& method, const std::string& url, const std::string&, const HttpClient::Headers&) {
          ++page.asked;
          page.method = method;
          page.url = url;
          return page.response;
        });
  }
  ScratchFolder data{"version"};  // before the engine, so removed after it
  std::unique_ptr<Engine> engine;
  Page page;
};

Game& game() {
  static Game g;
  return g;
}

// The next field up to the separator (or the end), moving `from` past it.
std::string field(std::string_view input, size_t& from) {
  if (from > input.size()) return {};
  size_t end = input.find('\x1e', from);
  if (end == std::string_view::npos) end = input.size();
  std::string out(input.substr(from, end - from));
  from = end + 1;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Game& g = game();
  const bool variant = data[0] & 1;
  const int ending = (data[0] >> 1) & 3;  // 0: answered, 1: unreachable, 2: failed otherwise, 3: answered 200
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t from = 0;
  const std::string current = field(input, from);
  const std::string previous = field(input, from);
  const std::string url = field(input, from);
  const std::string text = field(input, from);

  HttpResponse& r = g.page.response;
  r = HttpResponse{};
  if (ending == 0 || ending == 3) {
    r.status = ending == 3 ? 200 : 100 + 2 * data[1];
    r.body = text;
  } else {
    // The client never hands over a failure without saying what failed.
    r.error = text.empty() ? "the request failed" : text;
    r.connection_error = ending == 1;
  }
  g.page.asked = 0;

  LogCapture log(g.engine->log());
  GameObject& notice = g.engine->create_object("notice");
  notice.set_active(data[1] & 1);  // the notice's state before the check must not matter
  GameObject& holder = g.engine->create_object(variant ? "VersionCheck" : "GameUpdate");
  std::string kept;
  bool sent_to_backend = true;
  std::string* latest = nullptr;
  if (variant) {
    auto& check = holder.add_component<VersionCheck>();
    check.CurVersion = current;
    check.latsetVersion = previous;
    check.newVersionAvailable = notice;
    latest = &check.latsetVersion;
    kept = r.connection_error ? r.error : r.body;
  } else {
    auto& update = holder.add_component<GameUpdate>();
    update.CurVersion = current;
    update.latsetVersion = previous;
    update.url = url;
    update.newVersionAvailable = notice;
    latest = &update.latsetVersion;
    std::string origin, path;
    // An address that is not http fails in the client without reaching the network.
    sent_to_backend = url.empty() || split_url(url, origin, path);
    const bool taken = sent_to_backend && r.answered() && r.status < 400;
    kept = taken ? r.body : previous;
  }
  HeadlessDriver(*g.engine).run(3);  // woken, asked, answered a frame later

  if (g.page.asked != (sent_to_backend ? 1 : 0)) std::abort();
  if (sent_to_backend && g.page.method != "GET") std::abort();
  if (sent_to_backend && (variant || url.empty()) && g.page.url != std::string(kBackend) + "/versioncheck")
    std::abort();
  if (*latest != kept) std::abort();
  if (notice.active_self() != (current != kept)) std::abort();
  if (log.count("Current Version" + current + "Lastest Version" + kept) != 1) std::abort();
  if (!variant) {
    const bool failed = !sent_to_backend || !r.answered() || r.status >= 400;
    if (log.contains("error get page") != failed) std::abort();
  }
  g.engine->destroy_immediate(holder);
  g.engine->destroy_immediate(notice);
  return 0;
}
