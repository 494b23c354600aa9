/*
 * Sends HTTP requests from worker threads and brings the results back to whichever thread drains
 * the queue. A request is split into origin and path and given to that origin's Channel, made on
 * first use, whose worker sends it and queues the handler with its response, stamped with the
 * frame of the request. Bad addresses, transport answers and local answers skip the worker but
 * take the same queue, so no handler runs inside request(). on_wire_ counts only the jobs given to
 * workers.
 */
#include "online/http_client.h"

#include <httplib.h>

#include <chrono>

namespace cadence::online {

void CompletionQueue::push(int64_t sent_frame, std::function<void()> done) {
  std::lock_guard lock(mutex_);
  entries_.push_back({sent_frame, std::move(done)});
}

void CompletionQueue::drain(int64_t frame) {
  for (;;) {
    std::function<void()> done;
    {
      std::lock_guard lock(mutex_);
      // Only the front entry is tested. With entries from frames 4, 5 and 4, drain(5) runs the
      // first and stops, leaving the last for a later frame. The same test ends the loop when a
      // handler sends a request that is answered at once, since that entry carries the current
      // frame.
      if (entries_.empty() || entries_.front().sent_frame >= frame) return;
      done = std::move(entries_.front().done);
      entries_.pop_front();
    }
    // Run outside the lock: a handler may well send the next request.
    if (done) done();
  }
}

size_t CompletionQueue::pending() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void CompletionQueue::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

bool split_url(const std::string& url, std::string& origin, std::string& path) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string s = url.substr(0, scheme);
  if (s != "http" && s != "https") return false;
  size_t slash = url.find('/', scheme + 3);
  origin = url.substr(0, slash);
  path = slash == std::string::npos ? "/" : url.substr(slash);
  return origin.size() > scheme + 3;
}

// One worker thread and one connection per server: requests go out one at a time, in order.
class HttpClient::Channel {
 public:
  Channel(const std::string& origin, CompletionQueue& queue, std::atomic<int>& on_wire, int connect_timeout,
          int read_timeout)
      : queue_(queue), on_wire_(on_wire), client_(origin) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_connection_timeout(connect_timeout, 0);
    client_.set_read_timeout(read_timeout, 0);
    client_.set_write_timeout(read_timeout, 0);
    // Started in the body, not the initialiser list: the mutex, condition variable and job list
    // are declared after worker_ and must exist before loop() uses them.
    worker_ = std::thread([this] { loop(); });
  }
  ~Channel() {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
      // through the notification.
      stopping_ = true;
      jobs_.clear();
    }
    cv_.notify_all();
    client_.stop();  // cuts a request in flight short
    worker_.join();
  }

  void add(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      HttpResponse response = send(job);
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      queue_.push(job.sent_frame, [done = std::move(job.done), response = std::move(response)] {
        if (done) done(response);
      });
      // Lowered after the push, so a count of 0 means every answer is already queued. The other
      // way round, a headless run could begin a frame before the answer was in.
      --on_wire_;
    }
  }

  HttpResponse send(const Job& job) {
    // A connection left idle a while may be closed by the server just as a request goes out on it, and that
    // request would be lost. Servers keep idle connections for seconds; dropping ours after one never races.
    auto now = std::chrono::steady_clock::now();
    // Idle time is measured from the start of the previous request, so after one that took two
    // seconds the next opens a new connection even if it follows at once.
    if (now - last_used_ > std::chrono::seconds(1)) client_.stop();
    last_used_ = now;
    httplib::Headers headers;
    for (auto& [k, v] : job.headers) headers.emplace(k, v);
    httplib::Result result = job.method == "GET"
                                 ? client_.Get(job.path.c_str(), headers)
                                 : client_.Post(job.path.c_str(), headers, job.body, "application/json");
    HttpResponse response;
    if (!result) {
      httplib::Error e = result.error();
      response.error = httplib::to_string(e);
      response.connection_error = e == httplib::Error::Connection || e == httplib::Error::ConnectionTimeout ||
                                  e == httplib::Error::BindIPAddress;
      // answered() takes an empty error for success, so a failure must always carry some text.
      if (response.error.empty()) response.error = "the request failed";
      return response;
    }
    response.status = result->status;
    response.body = result->body;
    return response;
  }

  CompletionQueue& queue_;
  std::atomic<int>& on_wire_;
  httplib::Client client_;
  std::chrono::steady_clock::time_point last_used_{};
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
};

HttpClient::HttpClient(CompletionQueue& queue, std::function<int64_t()> frame)
    : queue_(queue), frame_(std::move(frame)) {}

// Destroying a Channel joins its worker, so no thread pushes to the queue after this; the queue
// must outlive the client.
HttpClient::~HttpClient() { channels_.clear(); }

void HttpClient::answer_locally(HttpResponse response, Handler done) {
  queue_.push(frame_ ? frame_() : 0, [done = std::move(done), response = std::move(response)] {
    if (done) done(response);
  });
}

void HttpClient::request(std::string method, const std::string& url, std::string body, Headers headers,
                         Handler done) {
  int64_t frame = frame_ ? frame_() : 0;
  std::string origin, path;
  if (!split_url(url, origin, path)) {
    HttpResponse bad;
    bad.error = "not an http address: " + url;
    bad.connection_error = true;
    queue_.push(frame, [done = std::move(done), bad] {
      if (done) done(bad);
    });
    return;
  }
  if (transport_) {
    queue_.push(frame, [done = std::move(done), answer = transport_(method, url, body, headers)] {
      if (done) done(answer);
    });
    return;
  }
  auto& channel = channels_[origin];
  if (!channel) channel = std::make_unique<Channel>(origin, queue_, on_wire_, connect_timeout, read_timeout);
  // Raised before the job is handed over; otherwise a fast worker could lower the count first and
  // take it below zero.
  ++on_wire_;
  channel->add(Job{std::move(method), std::move(path), std::move(body), std::move(headers), std::move(done), frame});
}

}  // namespace cadence::online
