/*
 * Checks stored settings: typed values kept by key in a JSON file and laid over a table of
 * defaults. A typical test builds a Settings on the fixture's path, changes and saves it, then
 * builds another on the same path to see what reached the disk. Log captures count the warnings
 * and errors met on the way. Reads prefer a stored value of the asked kind, then the caller's
 * fallback, then the table's default. The damage tests also follow the copy set aside next to the
 * file, and the last test carries values from one process to another.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "formats/atomic_file.h"
#include "engine/log.h"
#include "engine/settings.h"

using namespace cadence;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folder. Clearing it first covers leftovers of an earlier process that had the same id.
    dir_ = fs::path(testing::TempDir()) /
           ("settings_" + std::to_string(::getpid()) + "_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The prefs folder is deliberately not created here, so put() and the first save must both
    // succeed with the parent folder missing.
    file_ = dir_ / "prefs" / "settings.json";
    log_.set_stderr_silenced(true);
  }
  void TearDown() override { fs::remove_all(dir_); }

  json game_defaults() {
    // Reads the game's real table, so tests that expect 25 for TextSize fail when that content
    // file changes.
    return Settings::read_defaults_file(fs::path(CADENCE_CONTENT_DIR) / "settings.json", &log_);
  }
  // A failed ASSERT returns from this helper only; the calling test runs on.
  void put(const std::string& text) { ASSERT_TRUE(write_file_atomic(file_, text)); }
  // The marker text makes a missing file show up as a plain mismatch in the comparison.
  std::string on_disk(const fs::path& path) { return read_file(path).value_or("<unreadable>"); }

  fs::path dir_, file_;
  // Settings and captures are given this log, so as a fixture member it outlives the ones made in
  // a test body.
  Log log_;
};

}  // namespace

TEST_F(SettingsTest, GameDefaultsTableGivesTheStoredSettingDefaults) {
  LogCapture capture(log_);
  Settings s(file_, game_defaults(), &log_);
  // The streamed part is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(capture.entries().empty()) << capture.texts().front();
  struct IntCase { const char* key; int value; };
  for (auto c : std::initializer_list<IntCase>{{"SaveButton", 0}, {"SaveBackground", 0}, {"Languagetrue", 0},
                                               {"LanguageChange", 0}, {"GDPRuser", 0}, {"GDPRagree", 0},
                                               {"TextSize", 25}, {"TextAutosize", 1}, {"AutoPlay", 0},
                                               {"lastsong", 0}, {"lastmovie", 0}, {"lastinfinity", 0}})
    EXPECT_EQ(s.get_int(c.key), c.value) << c.key;
  struct FloatCase { const char* key; float value; };
  for (auto c : std::initializer_list<FloatCase>{{"SaveVolume", 0}, {"SaveSFX", 0}, {"TextScrollSpeed", 0.02f},
                                                 {"MasterVolume", 1}, {"VoiceVolume", 1}, {"MusicVolume", 1},
                                                 {"EffectsVolume", 1}})
    EXPECT_EQ(s.get_float(c.key), c.value) << c.key;
  EXPECT_EQ(s.get_string("Language"), "English");
  EXPECT_EQ(s.get_string("Font"), "");
  EXPECT_EQ(s.get_string("24"), "");
  EXPECT_EQ(s.get_string("24", "never"), "never");
  // Defaults are not stored values.
  EXPECT_FALSE(s.has_key("TextSize"));
  EXPECT_FALSE(s.has_key("24"));
  // The caller's fallback beats the table: 18 comes back although the default is 25.
  EXPECT_EQ(s.get_int("TextSize", 18), 18);
  // A default of another kind is no default for this kind.
  EXPECT_EQ(s.get_float("TextSize"), 0.f);
  EXPECT_EQ(s.get_int("TextScrollSpeed"), 0);
  EXPECT_EQ(s.get_int("NoSuchKey"), 0);
}

TEST_F(SettingsTest, AKeyHoldsOneKindAndOtherKindsReadTheFallback) {
  Settings s(file_, game_defaults(), &log_);
  s.set_int("TextSize", 30);
  EXPECT_EQ(s.get_int("TextSize"), 30);
  // The stored 30 is not converted to a float or a string; a read of another kind acts as if
  // nothing were stored.
  EXPECT_EQ(s.get_float("TextSize", 7.5f), 7.5f);
  EXPECT_EQ(s.get_string("TextSize", "x"), "x");
  s.set_float("TextSize", 12.5f);  // replaces the whole number
  EXPECT_EQ(s.get_int("TextSize"), 25);  // so the default shows through again
  EXPECT_EQ(s.get_int("TextSize", -1), -1);
  EXPECT_EQ(s.get_float("TextSize"), 12.5f);
  s.set_string("TextSize", "big");
  // Storing the string dropped the 12.5, so the float read falls back to 1.
  EXPECT_EQ(s.get_float("TextSize", 1.f), 1.f);
  EXPECT_EQ(s.get_string("TextSize"), "big");
  s.delete_key("TextSize");
  EXPECT_FALSE(s.has_key("TextSize"));
  EXPECT_EQ(s.get_int("TextSize"), 25);
}

TEST_F(SettingsTest, SavedValuesComeBackExactlyInAFreshInstance) {
  {
    Settings s(file_, json::object(), &log_);
    s.set_int("min", std::numeric_limits<int>::min());
    s.set_int("max", std::numeric_limits<int>::max());
    s.set_float("TextScrollSpeed", 0.02f);
    // The smallest normal float, to catch a text form that loses digits or rounds to zero.
    s.set_float("tiny", 1.17549435e-38f);
    s.set_float("odd", 0.1f + 0.2f);
    s.set_string("Language", "Korean");
    s.set_string("24", "12/23/2024 13:05:00");
    s.set_string("note", "한국어 \"quoted\"\n");
    s.set_string("", "empty key");
    ASSERT_TRUE(s.save());
  }
  Settings back(file_, json::object(), &log_);
  EXPECT_EQ(back.get_int("min", 0), std::numeric_limits<int>::min());
  EXPECT_EQ(back.get_int("max", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(back.get_float("TextScrollSpeed", 0), 0.02f);
  EXPECT_EQ(back.get_float("tiny", 0), 1.17549435e-38f);
  EXPECT_EQ(back.get_float("odd", 0), 0.1f + 0.2f);
  EXPECT_EQ(back.get_string("Language"), "Korean");
  EXPECT_EQ(back.get_string("24"), "12/23/2024 13:05:00");
  EXPECT_EQ(back.get_string("note"), "한국어 \"quoted\"\n");
  EXPECT_EQ(back.get_string(""), "empty key");
  // Loading values from the file does not count as a change.
  EXPECT_FALSE(back.dirty());

  // Parsed without Settings to pin the layout on disk: one section for each kind, with the keys
  // inside.
  json file = json::parse(on_disk(file_));
  EXPECT_EQ(file["ints"]["max"], std::numeric_limits<int>::max());
  EXPECT_EQ(file["strings"]["Language"], "Korean");
  // Widening 0.02f to double and printing that would give the long form. The file must hold the
  // short decimal, which still has to narrow back to exactly 0.02f, as checked above.
  EXPECT_EQ(file["floats"]["TextScrollSpeed"].dump(), "0.02");  // readable, not 0.0199999995...
}

TEST_F(SettingsTest, SavesOnlyWhenSomethingChanged) {
  Settings s(file_, json::object(), &log_);
  EXPECT_FALSE(s.dirty());
  // With nothing pending, a save reports success without touching the disk.
  EXPECT_TRUE(s.save());
  EXPECT_FALSE(fs::exists(file_));  // nothing to write yet

  s.set_int("a", 1);
  EXPECT_TRUE(s.dirty());
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(s.dirty());
  s.set_int("a", 1);
  s.delete_key("absent");
  EXPECT_FALSE(s.dirty());  // same value, nothing removed

  // A save with nothing pending must not write: a file changed behind our back stays as it is.
  put("{\"ints\":{\"a\":2}}");
  EXPECT_TRUE(s.save());
  EXPECT_EQ(on_disk(file_), "{\"ints\":{\"a\":2}}");

  // Memory still holds a = 1 whatever the disk says, so clearing it is a real change. The save
  // then replaces the file edited from outside.
  s.delete_all();
  EXPECT_TRUE(s.dirty());
  ASSERT_TRUE(s.save());
  Settings back(file_, json::object(), &log_);
  EXPECT_FALSE(back.has_key("a"));
  // Nothing is stored any more, so there is nothing to remove and no change to save.
  back.delete_all();
  EXPECT_FALSE(back.dirty());
}

TEST_F(SettingsTest, DamagedFileIsReportedOnceKeptAsideAndNotLost) {
  // The last case passes its length because a string built from the bare literal would stop at the
  // first zero byte and hold two bytes, not four.
  const std::string cases[] = {
      "{\"ints\": {\"a\": 1",              // cut short
      "[1, 2, 3]",                         // not an object
      "{\"ints\": 3}",                     // a section that is not an object
      std::string("\xff\xfe\0\0", 4),      // binary rubbish
  };
  for (const auto& bytes : cases) {
    // Starts each case without an earlier copy; otherwise the second would be set aside as
    // .damaged.2 and the check on the plain name would fail.
    fs::remove_all(dir_);
    put(bytes);
    LogCapture capture(log_);
    Settings s(file_, game_defaults(), &log_);
    ASSERT_EQ(capture.count(LogLevel::Warning), 1) << bytes;
    EXPECT_NE(capture.entries()[0].text.find(file_.string()), std::string::npos) << capture.entries()[0].text;
    // The first case has a readable a = 1 before the cut, yet nothing is taken from a file that
    // does not parse whole.
    EXPECT_FALSE(s.has_key("a"));
    EXPECT_EQ(s.get_int("TextSize"), 25);
    // Set aside at once, before any save: a run that never saves still leaves it for the player to recover.
    fs::path copy = file_;
    // Appends to the file name itself, where /= would add a path component.
    copy += ".damaged";
    EXPECT_EQ(on_disk(copy), bytes);
    EXPECT_EQ(s.damaged_copy(), copy);
    EXPECT_TRUE(capture.contains("Kept the damaged stored settings file as '" + copy.string() + "'", LogLevel::Info));

    s.set_int("a", 7);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(on_disk(copy), bytes);
    EXPECT_EQ(Settings(file_, json::object(), &log_).get_int("a", 0), 7);
  }
}

TEST_F(SettingsTest, SecondDamagedFileDoesNotOverwriteTheFirstCopy) {
  // The folder is not cleared between rounds. The first round's save leaves a valid file, which
  // put() replaces with the second rubbish while the first copy is still there.
  for (const char* bytes : {"first rubbish", "second rubbish"}) {
    put(bytes);
    LogCapture capture(log_);
    Settings s(file_, json::object(), &log_);
    s.set_int("a", 1);
    ASSERT_TRUE(s.save());
  }
  EXPECT_EQ(on_disk(dir_ / "prefs" / "settings.json.damaged"), "first rubbish");
  EXPECT_EQ(on_disk(dir_ / "prefs" / "settings.json.damaged.2"), "second rubbish");
}

TEST_F(SettingsTest, UnreadableFileIsReportedAndKeptAside) {
  // Makes the settings path itself a folder with something in it, so reading fails whatever the
  // user's permissions. It must be moved away whole before a save can put a file there.
  fs::create_directories(file_ / "not a file");
  LogCapture capture(log_);
  Settings s(file_, json::object(), &log_);
  ASSERT_EQ(capture.count(LogLevel::Warning), 1);
  EXPECT_NE(capture.entries()[0].text.find(file_.string()), std::string::npos);
  s.set_string("k", "v");
  ASSERT_TRUE(s.save());
  EXPECT_TRUE(fs::is_directory(dir_ / "prefs" / "settings.json.damaged" / "not a file"));
  EXPECT_EQ(Settings(file_, json::object(), &log_).get_string("k"), "v");
}

TEST_F(SettingsTest, BadEntriesAreSkippedAloneAndTheFileKeptBeforeSaving) {
  // In ints, b is text, c is not whole and d is above the int limit of 2147483647. The key a also
  // appears in floats, where the later 9.0 must not displace the whole number 1.
  const std::string bytes = R"({"ints": {"a": 1, "b": "two", "c": 3.5, "d": 99999999999},
                                "floats": {"e": 2.5, "a": 9.0},
                                "strings": {"f": 6},
                                "extra": {}})";
  put(bytes);
  LogCapture capture(log_);
  Settings s(file_, json::object(), &log_);
  EXPECT_EQ(s.get_int("a", 0), 1);
  EXPECT_EQ(s.get_float("e", 0), 2.5f);
  for (const char* key : {"b", "c", "d", "f"}) EXPECT_FALSE(s.has_key(key)) << key;
  // One warning per bad entry (b, c, d, f), the duplicate a, and the unknown section.
  EXPECT_EQ(capture.count(LogLevel::Warning), 6);
  for (const auto& e : capture.entries())
    EXPECT_NE(e.text.find(file_.string()), std::string::npos) << e.text;
  EXPECT_TRUE(capture.contains("Stored settings file '" + file_.string() + "': ints.b has the wrong type; ignored"));
  // The file is set aside at once and what could be read is stored again, even without a save of this run.
  EXPECT_EQ(on_disk(dir_ / "prefs" / "settings.json.damaged"), bytes);
  // Reads before s has saved anything, so these values come from the rewrite done while loading.
  // An empty damaged_copy() shows that the rewritten file needed no setting aside.
  Settings next_run(file_, json::object(), &log_);
  EXPECT_EQ(next_run.get_int("a", 0), 1);
  EXPECT_EQ(next_run.get_float("e", 0), 2.5f);
  EXPECT_TRUE(next_run.damaged_copy().empty());
  s.set_int("g", 1);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(on_disk(dir_ / "prefs" / "settings.json.damaged"), bytes);
}

TEST_F(SettingsTest, FailedSaveIsLoggedAndStaysPending) {
  // A regular file in the folder's place makes the save fail for every user, where permission bits
  // would not stop root.
  ASSERT_TRUE(write_file_atomic(dir_ / "blocker", "a file where the folder should be"));
  const fs::path file = dir_ / "blocker" / "settings.json";
  LogCapture capture(log_);
  Settings s(file, json::object(), &log_);
  s.set_int("a", 1);
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(s.dirty());
  ASSERT_EQ(capture.count(LogLevel::Error), 1);
  EXPECT_NE(capture.entries().back().text.find(file.string()), std::string::npos);
  // The engine saves at the end of every dirty frame: the same failure is not tried and told again each time.
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(s.save());
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
  // A new change lifts the hold on retrying: the next save tries again and logs a second error.
  s.set_int("a", 2);
  EXPECT_FALSE(s.save());
  EXPECT_EQ(capture.count(LogLevel::Error), 2);
  EXPECT_TRUE(s.dirty());
}

TEST_F(SettingsTest, RefusesNumbersTheFileCannotHold) {
  LogCapture capture(log_);
  Settings s(file_, json::object(), &log_);
  s.set_float("v", 0.5f);
  // JSON has no form for NaN or infinity. A refused set leaves the earlier 0.5 in place and
  // creates no key for w, with one warning each.
  s.set_float("v", std::numeric_limits<float>::quiet_NaN());
  s.set_float("w", std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.get_float("v"), 0.5f);
  EXPECT_FALSE(s.has_key("w"));
  EXPECT_EQ(capture.count(LogLevel::Warning), 2);
}

TEST_F(SettingsTest, BadDefaultsEntriesAreReportedAndSkipped) {
  LogCapture capture(log_);
  json defaults = json::parse(R"({
    "good": {"kind": "int", "default": 4},
    "nokind": {"default": 1},
    "badkind": {"kind": "double", "default": 1},
    "mismatch": {"kind": "int", "default": "x"},
    "notobject": 5,
    "nodefault": {"kind": "string"}
  })");
  Settings s(file_, defaults, &log_);
  EXPECT_EQ(s.get_int("good"), 4);
  EXPECT_EQ(s.get_int("nokind"), 0);
  EXPECT_EQ(s.get_int("mismatch"), 0);
  // Six entries give four warnings: good is valid, and a kind without a default is accepted too.
  EXPECT_EQ(capture.count(LogLevel::Warning), 4);
  EXPECT_TRUE(capture.contains("Settings defaults: 'mismatch' has a \"default\" that is not of kind int"));

  // Drops the four warnings so the next count covers the missing file alone.
  capture.clear();
  json missing = Settings::read_defaults_file(dir_ / "none.json", &log_);
  EXPECT_TRUE(missing.is_object() && missing.empty());
  ASSERT_EQ(capture.count(LogLevel::Warning), 1);
  EXPECT_NE(capture.entries()[0].text.find("none.json"), std::string::npos);
}

TEST_F(SettingsTest, NextProcessReadsWhatAChildSaved) {
  // Empties the output buffers before the fork, so the child does not inherit pending text that it
  // could print a second time.
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child must leave without running the test framework's exit handlers.
    Log log;
    log.set_stderr_silenced(true);
    Settings s(file_, json::object(), &log);
    s.set_int("SaveButton", 2);
    s.set_float("SaveVolume", -12.5f);
    s.set_string("Language", "Japanese");
    // The exit status carries the save's result, since the child's memory is not visible to the
    // parent.
    _exit(s.save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code below has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Settings s(file_, game_defaults(), &log_);
  EXPECT_EQ(s.get_int("SaveButton"), 2);
  EXPECT_EQ(s.get_float("SaveVolume"), -12.5f);
  EXPECT_EQ(s.get_string("Language"), "Japanese");
  // The child never stored this key, so the table's default still shows beside the loaded values.
  EXPECT_EQ(s.get_int("TextSize"), 25);
}
