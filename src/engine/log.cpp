/*
 * Formats log lines and fans them out to stderr and to the attached sinks. The info, warning and
 * error calls all end in write, which prints under the mutex and then calls the sinks after
 * releasing it. One mutex guards the sink list, the id counter, the silenced flag and the mute
 * count. LogCapture is built on the same calls: it attaches a sink that appends to its own list
 * and, when asked, holds one mute until it is destroyed.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/game_object.h"

namespace cadence {

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string format_log_line(const LogEntry& entry) {
  std::string line = "[" + std::string(log_level_name(entry.level)) + "] " + entry.text;
  // Two spaces set the context off: level Warning, text "slow" and context "Level/Box" give
  // "[warning] slow  (Level/Box)"; an empty context adds no brackets.
  if (!entry.context.empty()) line += "  (" + entry.context + ")";
  line += '\n';
  return line;
}

void Log::info(std::string_view text, std::string_view context) {
  write(LogLevel::Info, text, context);
}

void Log::warning(std::string_view text, std::string_view context) {
  write(LogLevel::Warning, text, context);
}

void Log::error(std::string_view text, std::string_view context) {
  write(LogLevel::Error, text, context);
}

void Log::info(std::string_view text, const GameObject& context) {
  if (listening()) write(LogLevel::Info, text, context.path());
}

void Log::warning(std::string_view text, const GameObject& context) {
  if (listening()) write(LogLevel::Warning, text, context.path());
}

void Log::error(std::string_view text, const GameObject& context) {
  if (listening()) write(LogLevel::Error, text, context.path());
}

bool Log::listening() const {
  std::lock_guard lock(mutex_);
  return (!silenced_ && mutes_ == 0) || !sinks_.empty();
}

void Log::write(LogLevel level, std::string_view text, std::string_view context) {
  // listening() takes the mutex itself and std::mutex is not recursive, so this test must stay
  // outside the locked block; the stderr state is read again below because it may change in
  // between.
  if (!listening()) return;
  LogEntry entry{level, std::string(text), std::string(context)};
  std::vector<std::shared_ptr<Sink>> sinks;
  {
    std::lock_guard lock(mutex_);
    if (!silenced_ && mutes_ == 0) {
      std::string line = format_log_line(entry);
      // One fwrite per line so lines from two threads never interleave mid-line.
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    sinks.reserve(sinks_.size());
    // Copying the shared_ptr keeps a sink alive if it is removed while the line is being
    // delivered, so a removed sink may still get that one line.
    for (const auto& slot : sinks_) sinks.push_back(slot.sink);
  }
  // Sinks run outside the lock on a snapshot: a sink may log, or add and remove sinks.
  for (const auto& sink : sinks) (*sink)(entry);
}

int Log::add_sink(Sink sink) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1 and are not reused, so an old id cannot detach a later sink.
  int id = next_id_++;
  sinks_.push_back({id, std::make_shared<Sink>(std::move(sink))});
  return id;
}

void Log::remove_sink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const SinkSlot& slot) { return slot.id == id; });
}

void Log::set_stderr_silenced(bool silenced) {
  std::lock_guard lock(mutex_);
  silenced_ = silenced;
}

bool Log::writes_to_stderr() const {
  std::lock_guard lock(mutex_);
  return !silenced_ && mutes_ == 0;
}

void Log::add_mute() {
  std::lock_guard lock(mutex_);
  ++mutes_;
}

void Log::drop_mute() {
  std::lock_guard lock(mutex_);
  if (mutes_ > 0) --mutes_;
}

LogCapture::LogCapture(Log& log, bool silence_stderr) : log_(log), silenced_(silence_stderr) {
  if (silenced_) log_.add_mute();
  sink_id_ = log_.add_sink([this](const LogEntry& entry) { entries_.push_back(entry); });
}

LogCapture::~LogCapture() {
  // Detached before entries_ is destroyed, since the sink appends to it through this.
  log_.remove_sink(sink_id_);
  if (silenced_) log_.drop_mute();
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.text);
  return out;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(std::string_view text, LogLevel level) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

int LogCapture::count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; }));
}

int LogCapture::count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace cadence
