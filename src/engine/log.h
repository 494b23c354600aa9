// The engine's log: info, warning and error lines with an optional context (an object's path),
// written to stderr and handed to any attached sinks; LogCapture records them for tests.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cadence {

class GameObject;

// How serious a log line is.
enum class LogLevel { Info, Warning, Error };

// The word shown in brackets on stderr: "info", "warning" or "error".
std::string_view log_level_name(LogLevel level);

// One line of the log, kept exactly as it was given.
struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string context;
};

// The line as stderr and log files show it: "[level] text  (context)" and a line break.
std::string format_log_line(const LogEntry& entry);

// The process's log. Lines go to stderr as "[info] text" (plus "  (context)" when one is
// given) unless stderr output is silenced, and to every sink in the order they were added.
class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  // Writes an information line.
  void info(std::string_view text, std::string_view context = {});
  // Writes a warning line.
  void warning(std::string_view text, std::string_view context = {});
  // Writes an error line.
  void error(std::string_view text, std::string_view context = {});
  // Writes a line of the given level.
  void write(LogLevel level, std::string_view text, std::string_view context = {});
  // The same with an object as the context: its path is worked out only when someone reads the line, so a quiet
  // log costs a game's frame nothing.
  void info(std::string_view text, const GameObject& context);
  void warning(std::string_view text, const GameObject& context);
  void error(std::string_view text, const GameObject& context);
  // Whether a line written now would go anywhere (stderr or a sink).
  bool listening() const;

  // Attaches a sink that sees every later line; returns the id to remove it with.
  int add_sink(Sink sink);
  // Detaches a sink; unknown ids are ignored.
  void remove_sink(int id);

  // Turns stderr output off (true) or back on (false); sinks still receive every line.
  void set_stderr_silenced(bool silenced);
  // Whether lines currently reach stderr.
  bool writes_to_stderr() const;

 private:
  friend class LogCapture;
  struct SinkSlot {
    int id;
    std::shared_ptr<Sink> sink;
  };

  // Muting by captures is counted apart from the owner's flag, so nested or overlapping
  // captures never leave stderr silenced or unsilenced behind them.
  void add_mute();
  void drop_mute();

  mutable std::mutex mutex_;
  std::vector<SinkSlot> sinks_;
  int next_id_ = 1;
  bool silenced_ = false;
  int mutes_ = 0;
};

// Records every line written to a log while it lives (RAII); by default it also keeps
// stderr quiet so a test's expected warnings do not clutter the output.
class LogCapture {
 public:
  // Starts recording; with silence_stderr the lines reach stderr only after it ends.
  explicit LogCapture(Log& log, bool silence_stderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every recorded line in order.
  const std::vector<LogEntry>& entries() const { return entries_; }
  // The texts of the recorded lines in order.
  std::vector<std::string> texts() const;
  // Whether some recorded line has exactly this text.
  bool contains(std::string_view text) const;
  // Whether some recorded line of this level has exactly this text.
  bool contains(std::string_view text, LogLevel level) const;
  // How many recorded lines have exactly this text.
  int count(std::string_view text) const;
  // How many recorded lines have this level.
  int count(LogLevel level) const;
  // Forgets what was recorded so far.
  void clear() { entries_.clear(); }

 private:
  Log& log_;
  bool silenced_;
  int sink_id_;
  std::vector<LogEntry> entries_;
};

}  // namespace cadence
