/*
 * Turns a method, path, ticket and body into a status, content type and text by calling
 * BackendService, with no socket involved. route_request hands a POST to post_request, which finds
 * the path in kRoutes and runs the matching member function inside run_operation, where the body
 * is parsed and thrown errors become JSON answers. The health and version pages skip those steps.
 * The make functions build a service and give it ownership of its store.
 */
#include "backend/server.h"

#include "backend/postgres_store.h"
#include "backend/sqlite_store.h"
#include "formats/json_unique.h"

namespace cadence::backend {

using nlohmann::json;

namespace {

// Runs one operation on the request's body and turns whatever it throws into an error answer; nothing
// escapes to the HTTP layer.
template <class Op>
Answer run_operation(const std::string& ticket, const std::string& text, Op&& op) {
  try {
    json body = json::object();
    // A request without a body is handled as {}, so the operation still gets an object to read
    // from.
    if (!text.empty()) {
      try {
        body = formats::parse_json_unique_keys<json>(text, false);
      } catch (const formats::DuplicateKeyError& e) {
        throw ApiError(400, api::Error::InvalidRequest, "the body names \"" + e.key + "\" twice (" + e.where + ")");
      }
      if (body.is_discarded()) throw ApiError(400, api::Error::InvalidRequest, "the body is not valid JSON");
    }
    return {200, op(ticket, body)};
  } catch (const ApiError& e) {
    return {e.status, e.to_json()};
  } catch (const StoreError& e) {
    return {503, ApiError(503, api::Error::StorageFailed, e.what()).to_json()};
  } catch (const json::exception& e) {
    // Type and lookup errors raised while an operation reads the body land here too, so they are
    // answered as a bad request. This handler must stand before the one for std::exception, its
    // base class, or they would become a 500.
    return {400, ApiError(400, api::Error::InvalidRequest, e.what()).to_json()};
  } catch (const std::exception& e) {
    return {500, ApiError(500, api::Error::Internal, e.what()).to_json()};
  }
}

using Operation = json (BackendService::*)(const std::string&, const json&);
// Each row sets exactly one of the two pointers. run_route calls open_op when op is null, and the
// ticket is then not passed on.
struct Route {
  const char* path;
  Operation op;  // null for the two sign-ins, which take no ticket
  json (BackendService::*open_op)(const json&);
};

const Route kRoutes[] = {
    {api::kLoginCustomId, nullptr, &BackendService::login_custom_id},
    {api::kLoginPlatform, nullptr, &BackendService::login_platform},
    {api::kLinkCustomId, &BackendService::link_custom_id, nullptr},
    {api::kUnlinkCustomId, &BackendService::unlink_custom_id, nullptr},
    {api::kServerTime, &BackendService::server_time, nullptr},
    {api::kDisplayName, &BackendService::update_display_name, nullptr},
    {api::kTitleData, &BackendService::title_data, nullptr},
    {api::kCatalog, &BackendService::catalog, nullptr},
    {api::kEvent, &BackendService::write_event, nullptr},
    {api::kFunction, &BackendService::execute_function, nullptr},
    {api::kLeaderboard, &BackendService::leaderboard, nullptr},
    {api::kLeaderboardAround, &BackendService::leaderboard_around, nullptr},
};

Answer run_route(BackendService& service, const Route& route, const std::string& ticket, const std::string& body) {
  return run_operation(ticket, body, [&](const std::string& t, const json& b) {
    return route.op ? (service.*route.op)(t, b) : (service.*route.open_op)(b);
  });
}

}  // namespace

std::shared_ptr<BackendService> make_sqlite_service(BackendConfig config, BackendService::Clock clock) {
  // The store is built first because the next line moves config away.
  auto store = std::make_unique<SqliteStore>(config.database);
  return std::make_shared<BackendService>(std::move(config), std::move(store), std::move(clock));
}

std::shared_ptr<BackendService> make_service(BackendConfig config, BackendService::Clock clock) {
  // Any value other than "postgres" selects SQLite.
  if (config.storage != "postgres") return make_sqlite_service(std::move(config), std::move(clock));
  auto store = std::make_unique<PostgresStore>(
      PostgresOptions{config.postgres, config.postgres_password, config.postgres_connections});
  return std::make_shared<BackendService>(std::move(config), std::move(store), std::move(clock));
}

std::optional<Answer> post_request(BackendService& service, std::string_view path, const std::string& ticket,
                                   const std::string& body) {
  // Paths are compared whole, so a trailing slash or a query string makes no match.
  for (const Route& route : kRoutes)
    if (path == route.path) return run_route(service, route, ticket, body);
  return std::nullopt;
}

HttpAnswer error_answer(const ApiError& error) { return {error.status, "application/json", error.to_json().dump()}; }

HttpAnswer route_request(BackendService& service, std::string_view method, std::string_view path,
                         const std::string& ticket, const std::string& body) {
  if (method == "POST") {
    // A POST whose path is no route leaves the optional empty and falls through to the 404 below,
    // where a known path asked with the wrong method ends up as well.
    if (auto a = post_request(service, path, ticket, body)) return {a->status, "application/json", a->body.dump()};
  } else if (method == "GET" || method == "HEAD") {
    if (path == api::kHealth) return {200, "application/json", json{{"ok", true}}.dump()};
    if (path == api::kVersionCheck) return {200, "text/plain; charset=utf-8", service.latest_version()};
  }
  return error_answer(ApiError(404, api::Error::NotFound, "no such path"));
}

}  // namespace cadence::backend
