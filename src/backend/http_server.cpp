// BackendServer's transport: HTTP/1.1 on Boost.Beast over Asio. A few I/O threads, each with an event loop of its
// own and its share of the connections, accept, read and write; a bounded pool of workers runs the requests, so
// a slow store call holds a worker and nothing else. A connection waiting for its next request holds a small
// first read; each read has a deadline; a body is refused as soon as its announced or received size passes the
// limit.
// Boost 1.74's Asio uses std::exchange without including <utility>, which g++ 12 no longer brings in by itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend/server.h"

namespace cadence::backend {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 4096;

class Connection;

// What every connection of one server shares: the service and its configuration, the open connections (which
// stop() closes), the requests being handled (which it waits for), and the worker pool.
struct Shared {
  explicit Shared(BackendService& service)
      : service(service), config(service.config()), workers(static_cast<std::size_t>(service.config().threads)) {}
  BackendService& service;
  const BackendConfig& config;
  std::mutex mutex;  // guards the open connections and the wait for the last request
  std::unordered_map<uint64_t, std::weak_ptr<Connection>> open;
  uint64_t next_id = 0;
  // A request counts itself before it looks at `stopping`, and stop() sets `stopping` before it looks at the
  // count: so either the request sees the server stopping, or stop() waits for it.
  std::atomic<int> handling{0};
  std::atomic<bool> stopping{false};
  std::condition_variable handled;
  // Last, so that a request still queued when the server is torn down finds the rest here.
  asio::thread_pool workers;

  void done_handling() {
    if (--handling == 0 && stopping) {
      std::lock_guard lock(mutex);
      handled.notify_all();
    }
  }
};

// One client connection. Every handler runs on the connection's I/O thread. The worker answering a request touches
// it too, while no operation is pending on it: it starts the answer's write itself, so the answer leaves without
// waiting for the I/O thread to wake (the write's completion comes back on the I/O thread).
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Shared& shared)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(shared) {}
  ~Connection() {
    std::lock_guard lock(shared_.mutex);
    shared_.open.erase(id_);
  }

  void start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->begin(); });
  }
  // Closes the connection if it is between requests or reading one; a request being handled still gets its
  // answer, then the connection closes.
  void shut() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->stopping_ = true;
      Phase phase = self->phase_;
      if (phase == Phase::Waiting || phase == Phase::Reading || phase == Phase::Draining) self->close();
    });
  }

 private:
  enum class Phase { Waiting, Reading, Working, Writing, Draining, Closed };

  void begin() {
    {
      std::lock_guard lock(shared_.mutex);
      id_ = ++shared_.next_id;
      shared_.open.emplace(id_, weak_from_this());
      if (shared_.stopping) return close();
    }
    error_code ec;
    // Small JSON answers: without no-delay each would wait on the peer's delayed acknowledgement.
    socket_.set_option(tcp::no_delay(true), ec);
    wait_for_request();
  }

  void wait_for_request() {
    phase_ = Phase::Waiting;
    if (stopping_ || shared_.stopping) return close();
    if (buffer_.size() > 0) return read_header();  // the next request came with the last one
    // Idle, the connection keeps only its small first read: thousands of them cost little. (A read, not a wait
    // for readability: Asio's wait does not see bytes that came before it was started.)
    buffer_.shrink_to_fit();
    arm(shared_.config.keep_alive_seconds);
    socket_.async_read_some(asio::buffer(first_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (self->phase_ == Phase::Closed) return;
      if (ec) return self->close();
      std::memcpy(self->buffer_.prepare(n).data(), self->first_.data(), n);
      self->buffer_.commit(n);
      self->read_header();
    });
  }

  void read_header() {
    phase_ = Phase::Reading;
    arm(shared_.config.header_seconds);
    scanned_ = 0;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_.config.max_header_bytes + 4));
    parser_->body_limit(shared_.config.max_body_bytes);
    scan_header();
  }

  // Looks for the header's end in what has come so far. A NUL in the header is read as a space, as HTTP allows
  // (the parser would refuse the request instead): so a session header with a NUL in it is a ticket no one was
  // given, never the part before the NUL.
  void scan_header() {
    char* data = static_cast<char*>(buffer_.data().data());
    const std::size_t size = buffer_.size();
    std::size_t end = 0;
    for (std::size_t i = scanned_; i < size && end == 0; ++i) {
      if (data[i] == '\0') data[i] = ' ';
      if (data[i] == '\n' && i >= 3 && data[i - 1] == '\r' && data[i - 2] == '\n' && data[i - 3] == '\r') end = i + 1;
    }
    if (end == 0) {
      scanned_ = size;
      if (size > shared_.config.max_header_bytes)
        return refuse(ApiError(400, api::Error::InvalidRequest, "the request header is too large"));
      socket_.async_read_some(buffer_.prepare(kReadChunk),
                              [self = shared_from_this()](error_code ec, std::size_t n) {
                                if (self->phase_ == Phase::Closed) return;
                                if (ec) return self->close();
                                self->buffer_.commit(n);
                                self->scan_header();
                              });
      return;
    }
    if (end > shared_.config.max_header_bytes + 4)
      return refuse(ApiError(400, api::Error::InvalidRequest, "the request header is too large"));
    error_code ec;
    std::size_t used = parser_->put(asio::buffer(data, end), ec);
    buffer_.consume(used);
    if (ec == http::error::body_limit) return refuse_too_large();
    if (ec || !parser_->is_header_done())
      return refuse(ApiError(400, api::Error::InvalidRequest, "the request could not be read"));
    auto expect = parser_->get().find(http::field::expect);
    if (expect != parser_->get().end() && beast::iequals(expect->value(), "100-continue") && !parser_->is_done()) {
      phase_ = Phase::Writing;
      arm(shared_.config.write_seconds);
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                        [self = shared_from_this()](error_code ec, std::size_t) {
                          if (self->phase_ == Phase::Closed) return;
                          if (ec) return self->close();
                          self->phase_ = Phase::Reading;
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  void read_body() {
    // What came with the header is parsed here and now; only the rest is waited for.
    while (!parser_->is_done() && buffer_.size() > 0) {
      error_code ec;
      std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == http::error::need_more) break;
      if (ec) return body_failed(ec);
      if (used == 0) break;
    }
    if (parser_->is_done()) return dispatch();
    arm(shared_.config.body_seconds);
    // Room for a few kilobytes at a time: Beast reads into what the buffer has, at least 512 bytes.
    buffer_.reserve(kReadChunk);
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ == Phase::Closed) return;
      if (ec) return self->body_failed(ec);
      self->dispatch();
    });
  }

  void body_failed(const error_code& ec) {
    if (ec == http::error::body_limit) return refuse_too_large();
    // A malformed body is answered; a connection that broke off or ran out of time is just closed.
    if (ec.category() == http::make_error_code(http::error::bad_chunk).category() &&
        ec != http::error::partial_message && ec != http::error::end_of_stream)
      return refuse(ApiError(400, api::Error::InvalidRequest, "the request could not be read"));
    close();
  }

  // Hands the request to a worker; the connection reads nothing more until its answer is written.
  void dispatch() {
    // A server stopping takes no new request: it waits only for those already handed over.
    ++shared_.handling;
    if (shared_.stopping) {
      shared_.done_handling();
      return close();
    }
    phase_ = Phase::Working;
    disarm();
    http::request<http::string_body> request = parser_->release();
    parser_.reset();
    keep_alive_ = request.keep_alive();
    head_ = request.method() == http::verb::head;
    version_ = request.version();
    std::string method(request.method_string());
    std::string_view target(request.target().data(), request.target().size());
    std::string path(target.substr(0, target.find('?')));
    // Repeated headers combine into one comma-separated value, as HTTP reads them, which is no ticket.
    std::string ticket;
    bool first = true;
    auto [from, to] = request.equal_range(beast::string_view(api::kTicketHeader.data(), api::kTicketHeader.size()));
    for (auto field = from; field != to; ++field) {
      if (!first) ticket += ',';
      ticket.append(field->value().data(), field->value().size());
      first = false;
    }
    asio::post(shared_.workers, [self = shared_from_this(), method = std::move(method), path = std::move(path),
                                 ticket = std::move(ticket), body = std::move(request.body())] {
      HttpAnswer answer;
      try {
        answer = route_request(self->shared_.service, method, path, ticket, body);
      } catch (const std::exception& e) {
        answer = error_answer(ApiError(500, api::Error::Internal, e.what()));
      }
      self->prepare(std::move(answer));
      self->write();
      self->shared_.done_handling();
    });
  }

  void prepare(HttpAnswer answer) {
    response_ = {};
    response_.version(version_);
    response_.result(static_cast<unsigned>(answer.status));
    response_.set(http::field::content_type, answer.content_type);
    if (head_) {
      response_.content_length(answer.body.size());
    } else {
      response_.body() = std::move(answer.body);
      response_.prepare_payload();
    }
    response_.keep_alive(keep_alive_);
  }

  void write() {
    if (phase_ == Phase::Closed) return;
    if (stopping_ || shared_.stopping) response_.keep_alive(false);
    phase_ = Phase::Writing;
    arm(shared_.config.write_seconds);
    http::async_write(socket_, response_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ == Phase::Closed) return;
      if (ec) return self->close();
      if (!self->response_.keep_alive()) {
        self->socket_.shutdown(tcp::socket::shutdown_send, ec);
        return self->close();
      }
      self->response_ = {};
      self->wait_for_request();
    });
  }

  void refuse_too_large() {
    refuse(ApiError(413, api::Error::RequestTooLarge, "the request body is too large"));
  }

  // Answers a request that will not be read to its end, then closes. Whatever the client still sends is read and
  // dropped until it stops or the write deadline passes: closing with unread data would reset the connection, and
  // the client could lose the answer before reading it.
  void refuse(const ApiError& error) {
    parser_.reset();
    version_ = 11;
    keep_alive_ = false;
    head_ = false;
    prepare(error_answer(error));
    phase_ = Phase::Writing;
    arm(shared_.config.write_seconds);
    http::async_write(socket_, response_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ == Phase::Closed) return;
      if (ec) return self->close();
      self->socket_.shutdown(tcp::socket::shutdown_send, ec);
      self->phase_ = Phase::Draining;
      self->buffer_.clear();
      self->drain();
    });
  }

  void drain() {
    socket_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ == Phase::Closed) return;
      if (ec) return self->close();
      self->drain();
    });
  }

  // The deadline of what the connection does now: when it passes, the socket closes and the pending operation
  // ends with an error.
  void arm(int seconds) {
    timer_.expires_after(std::chrono::seconds(seconds));
    timer_.async_wait([self = shared_from_this(), generation = ++generation_](error_code ec) {
      if (ec || generation != self->generation_) return;
      self->socket_.close(ec);
    });
  }
  void disarm() {
    ++generation_;
    timer_.cancel();
  }

  void close() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Closed;
    disarm();
    error_code ec;
    socket_.close(ec);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  Shared& shared_;
  uint64_t id_ = 0;
  // Atomic: read on the I/O thread by stop() and a late deadline while the worker writes the answer.
  std::atomic<Phase> phase_{Phase::Waiting};
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stopping_{false};
  std::array<char, 512> first_;  // the first bytes of the next request, read while idle
  beast::flat_buffer buffer_;
  std::size_t scanned_ = 0;  // how much of the buffer is known to hold no header end
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_ = false;
};

bool out_of_resources(const error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

// The listening socket, the I/O threads and the workers of one started server.
class BackendServer::Running {
 public:
  explicit Running(BackendService& service)
      : shared_(service), loops_(static_cast<std::size_t>(service.config().io_threads)), acceptor_(loops_[0].io),
        retry_(loops_[0].io) {}

  // Binds and listens; the port bound.
  int bind(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    try {
      tcp::resolver resolver(loops_[0].io);
      tcp::endpoint endpoint = *resolver.resolve(host, std::to_string(port), tcp::resolver::passive).begin();
      acceptor_.open(endpoint.protocol());
      acceptor_.set_option(tcp::acceptor::reuse_address(true));
      acceptor_.bind(endpoint);
      // The kernel's largest backlog: a crowd of players arriving at once waits instead of being dropped.
      acceptor_.listen(asio::socket_base::max_listen_connections);
      return acceptor_.local_endpoint().port();
    } catch (const boost::system::system_error& e) {
      throw std::runtime_error("cannot listen on " + (port == 0 ? host : where) + ": " + e.code().message());
    }
  }

  void serve() {
    accept();
    for (Loop& loop : loops_) threads_.emplace_back([&loop] { loop.io.run(); });
  }

  void stop() {
    shared_.stopping = true;
    asio::post(acceptor_.get_executor(), [this] {
      error_code ec;
      acceptor_.close(ec);
      retry_.cancel();
    });
    std::vector<std::weak_ptr<Connection>> open;
    {
      std::lock_guard lock(shared_.mutex);
      for (auto& [id, connection] : shared_.open) open.push_back(connection);
    }
    for (auto& weak : open)
      if (auto connection = weak.lock()) connection->shut();
    // The requests being handled finish and queue their answers; then the I/O threads end once those are written.
    {
      std::unique_lock lock(shared_.mutex);
      shared_.handled.wait(lock, [this] { return shared_.handling == 0; });
    }
    shared_.workers.join();
    for (Loop& loop : loops_) loop.work.reset();
    for (auto& t : threads_) t.join();
  }

 private:
  void accept() {
    // Each new connection goes to the next I/O thread in turn.
    asio::io_context& io = loops_[next_loop_++ % loops_.size()].io;
    acceptor_.async_accept(io, [this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (ec) {
        if (!out_of_resources(ec)) return accept();
        // Out of descriptors or memory: the connection stays in the backlog; try again shortly, not in a spin.
        if (!starved_) std::cerr << "cadence-backend: cannot take a new connection: " << ec.message() << "\n";
        starved_ = true;
        retry_.expires_after(std::chrono::milliseconds(100));
        retry_.async_wait([this](error_code e) {
          if (!e) accept();
        });
        return;
      }
      starved_ = false;
      std::make_shared<Connection>(std::move(socket), shared_)->start();
      accept();
    });
  }

  // Declared first so that it outlives the I/O context: a connection leaving its set may be destroyed with it.
  Shared shared_;
  // One event loop per I/O thread: a connection's handlers all run on its thread, with no strand to hop through.
  struct Loop {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  };
  std::vector<Loop> loops_;
  std::size_t next_loop_ = 0;
  tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  std::vector<std::thread> threads_;
  bool starved_ = false;
};

BackendServer::BackendServer(std::shared_ptr<BackendService> service) : service_(std::move(service)) {}

BackendServer::~BackendServer() { stop(); }

void BackendServer::start() {
  const BackendConfig& config = service_->config();
  running_ = std::make_unique<Running>(*service_);
  port_ = running_->bind(config.host, config.port);
  running_->serve();
}

void BackendServer::stop() {
  if (!running_) return;
  running_->stop();
  running_.reset();
}

std::string BackendServer::url() const {
  std::string host = service_->config().host;
  if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace cadence::backend
