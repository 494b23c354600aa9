// HTTP requests off the main thread. Each server address gets its own worker and keep-alive connection, so
// requests to one server are sent and answered in the order they were made (two saves can never overtake each
// other), while a slow page elsewhere holds nothing up. Answers come back through a CompletionQueue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cadence::online {

// Work finished on other threads, handed back to the main thread. A completion runs in a frame after the one
// its request was sent in, and completions run in the order they arrived.
class CompletionQueue {
 public:
  // From any thread: `done` is to run once a frame after `sent_frame` begins.
  void push(int64_t sent_frame, std::function<void()> done);
  // On the main thread: runs, in arrival order, what arrived for requests sent before `frame`. It stops at the
  // first completion of a request sent in `frame` itself, so nothing later overtakes it.
  void drain(int64_t frame);
  size_t pending() const;
  // Drops everything queued without running it.
  void clear();

 private:
  struct Entry {
    int64_t sent_frame;
    std::function<void()> done;
  };
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
};

struct HttpResponse {
  // Empty when the server answered (with any status); otherwise why no answer came.
  std::string error;
  bool connection_error = false;  // the server could not be reached at all
  int status = 0;
  std::string body;
  bool answered() const { return error.empty(); }
};

class HttpClient {
 public:
  using Handler = std::function<void(const HttpResponse&)>;
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // `frame` tells the frame a request is sent in (the engine's frame count).
  HttpClient(CompletionQueue& queue, std::function<int64_t()> frame);
  // Abandons requests in flight; their handlers never run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends a request to an absolute address ("http://host:port/path"); `done` runs on the main thread later.
  void request(std::string method, const std::string& url, std::string body, Headers headers, Handler done);
  void get(const std::string& url, Handler done) { request("GET", url, {}, {}, std::move(done)); }
  void post_json(const std::string& url, std::string body, Headers headers, Handler done) {
    request("POST", url, std::move(body), std::move(headers), std::move(done));
  }

  // Hands `response` to `done` the way an answer would come: on the main thread, in a later frame.
  void answer_locally(HttpResponse response, Handler done);

  // Something that answers in place of the network (tests with canned answers): asked on the main thread as
  // each request is made; its answer is handed over like any other, in a later frame. Null: the network.
  using Transport = std::function<HttpResponse(const std::string& method, const std::string& url,
                                               const std::string& body, const Headers& headers)>;
  void set_transport(Transport transport) { transport_ = std::move(transport); }

  // Requests sent and not answered yet (their answers not queued): a headless run waits for none to be left
  // before each frame, so the frame an answer lands in does not depend on how fast the network is.
  int on_the_wire() const { return on_wire_.load(); }

  // Seconds to wait for a connection and for an answer.
  int connect_timeout = 3;
  int read_timeout = 10;

 private:
  struct Job {
    std::string method, path, body;
    Headers headers;
    Handler done;
    int64_t sent_frame;
  };
  class Channel;
  CompletionQueue& queue_;
  std::function<int64_t()> frame_;
  Transport transport_;
  std::atomic<int> on_wire_{0};
  std::map<std::string, std::unique_ptr<Channel>> channels_;  // by scheme, host and port
};

// Splits "http://host:port/path?query" into the origin and the rest ("/" when there is no path); false for an
// address that is not http or https.
bool split_url(const std::string& url, std::string& origin, std::string& path);

}  // namespace cadence::online
