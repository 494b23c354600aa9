/*
 * Checks how a Log delivers one entry to stderr and to its sinks, and how LogCapture records
 * entries on top of that. Each test builds its own Log, so sinks, silence flags and recorded
 * entries do not carry over. Stderr is read through gtest's CaptureStderr and GetCapturedStderr,
 * which come in pairs: the second call ends the capture the first began. Two independent things
 * mute stderr, the flag from set_stderr_silenced and a live silencing LogCapture, and a line is
 * printed only when neither applies.
 */
#include <gtest/gtest.h>

#include "engine/log.h"

using namespace cadence;

TEST(Log, StderrLinesShowLevelTextAndContext) {
  struct Case {
    LogLevel level;
    std::string text, context, line;
  };
  // A non-empty context follows the text after two spaces, in parentheses; an empty one adds
  // nothing. Text is not trimmed, so the last row keeps its outer spaces.
  const Case cases[] = {
      {LogLevel::Info, "optionSaved", "", "[info] optionSaved\n"},
      {LogLevel::Warning, "SameKey : 12", "", "[warning] SameKey : 12\n"},
      {LogLevel::Error, "Stat_To_Save_To is empty.", "Story/Node 3", "[error] Stat_To_Save_To is empty.  (Story/Node 3)\n"},
      {LogLevel::Info, "판정 시작", "GameSystem", "[info] 판정 시작  (GameSystem)\n"},
      {LogLevel::Info, "  spaced  ", "", "[info]   spaced  \n"},
  };
  for (const auto& c : cases) {
    Log log;
    testing::internal::CaptureStderr();
    log.write(c.level, c.text, c.context);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST(Log, LevelShortcutsAndSinksInOrder) {
  Log log;
  log.set_stderr_silenced(true);
  std::vector<std::string> seen;
  int first = log.add_sink([&](const LogEntry& e) { seen.push_back("1:" + e.text); });
  log.add_sink([&](const LogEntry& e) {
    seen.push_back("2:" + e.text + "/" + std::string(log_level_name(e.level)) + "/" + e.context);
  });
  log.info("a");
  log.warning("b", "ctx");
  // Both sinks have heard "a" and "b" by now, so "c" reaches only the second.
  log.remove_sink(first);
  log.remove_sink(999);  // unknown ids are harmless
  log.error("c");
  EXPECT_EQ(seen, (std::vector<std::string>{"1:a", "2:a/info/", "1:b", "2:b/warning/ctx", "2:c/error/"}));
}

TEST(Log, SinkMayRemoveItselfAndLogWhileBeingCalled) {
  Log log;
  log.set_stderr_silenced(true);
  LogCapture capture(log);
  int calls = 0;
  int id = 0;
  // The lambda captures id by reference because add_sink returns the value only after the lambda
  // is built; it is set before the first entry arrives.
  id = log.add_sink([&](const LogEntry& e) {
    ++calls;
    // Removal comes before the nested info call, so that entry does not re-enter this sink and
    // calls stays at 1.
    log.remove_sink(id);
    log.info("from the sink");
  });
  log.info("first");
  log.info("second");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"first", "from the sink", "second"}));
}

TEST(Log, SilencedLogStillFeedsSinks) {
  Log log;
  log.set_stderr_silenced(true);
  EXPECT_FALSE(log.writes_to_stderr());
  int calls = 0;
  log.add_sink([&](const LogEntry&) { ++calls; });
  testing::internal::CaptureStderr();
  log.error("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(calls, 1);
  log.set_stderr_silenced(false);
  EXPECT_TRUE(log.writes_to_stderr());
}

TEST(LogCapture, RecordsExactTextsAndCounts) {
  Log log;
  LogCapture capture(log);
  log.info("Setting language: Korean");
  log.warning("Setting language: Korean");
  log.error("한국어", "UI/Panel");
  EXPECT_EQ(capture.entries().size(), 3u);
  EXPECT_EQ(capture.entries()[2].context, "UI/Panel");
  EXPECT_EQ(capture.entries()[2].level, LogLevel::Error);
  EXPECT_TRUE(capture.contains("한국어"));
  EXPECT_TRUE(capture.contains("Setting language: Korean", LogLevel::Warning));
  EXPECT_FALSE(capture.contains("한국어", LogLevel::Info));
  // Whole-text matches only: a prefix or a piece of a line is not the line.
  EXPECT_FALSE(capture.contains("Setting language:"));
  EXPECT_FALSE(capture.contains("Setting language: Korean "));
  // Counting by text ignores the level: one info and one warning make 2.
  EXPECT_EQ(capture.count("Setting language: Korean"), 2);
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
  capture.clear();
  EXPECT_TRUE(capture.entries().empty());
  log.info("after");
  EXPECT_EQ(capture.texts(), std::vector<std::string>{"after"});
}

TEST(LogCapture, SilencesStderrOnlyWhileAliveAndNests) {
  Log log;
  // Spans all the scopes below, so the final comparison also proves that "both" and "outer only"
  // were never printed.
  testing::internal::CaptureStderr();
  {
    LogCapture outer(log);
    {
      LogCapture inner(log);
      log.info("both");
      EXPECT_EQ(inner.count("both"), 1);
    }
    log.info("outer only");  // the inner capture ending must not unmute
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"both", "outer only"}));
  }
  log.info("loud");
  {
    LogCapture listening(log, /*silence_stderr=*/false);
    log.info("heard");
    EXPECT_TRUE(listening.contains("heard"));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] loud\n[info] heard\n");
}

TEST(LogCapture, LeavesTheOwnersSilenceFlagAsItWas) {
  Log log;
  // The capture must not clear a flag it did not set when it ends.
  log.set_stderr_silenced(true);
  { LogCapture capture(log); }
  EXPECT_FALSE(log.writes_to_stderr());
  log.set_stderr_silenced(false);
  {
    LogCapture capture(log);
    log.set_stderr_silenced(false);  // the owner's flag does not override a live capture
    EXPECT_FALSE(log.writes_to_stderr());
  }
  EXPECT_TRUE(log.writes_to_stderr());
}
