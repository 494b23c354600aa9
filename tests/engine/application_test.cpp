// Application services: the device id kept in the data folder, opening web pages, and where data and language
// come from in the environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "at_once.h"
#include "engine/application.h"
#include "formats/atomic_file.h"
#include "engine/log.h"

using namespace cadence;
namespace fs = std::filesystem;

namespace {

// Builds Application objects over a scratch data folder and checks what they return against the
// files they leave and the entries they log. A new Application on the same folder plays the part
// of the next run, so whatever it agrees on must have come from disk. The tests at the end need no
// folder: they set environment variables through a guard and call the free functions that work out
// the data folder and the locale.
class ApplicationTest : public ::testing::Test {
 protected:
  // Clears the parent rather than dir_ itself, because tests also put "other" and "blocker" beside
  // the data folder. The process id in the path keeps test processes running side by side apart.
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("cadence-app-" + std::to_string(::getpid())) / "data";
    fs::remove_all(dir_.parent_path());
    log_.set_stderr_silenced(true);
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_.parent_path(), ec);
  }
  fs::path dir_;  // not made yet: the application makes it when it first keeps something
  Log log_;
};

// Accepts lower-case digits only, as newly made ids use; an id kept in upper case would fail here.
bool looks_like_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Sets environment variables for one test and puts the old values back afterwards.
class EnvGuard {
 public:
  // A value of nullopt unsets the variable, which is different from setting it to an empty string.
  void set(const char* name, std::optional<std::string> value) {
    // Only the first call for a name saves the old value; a second one would otherwise record the
    // test's own value as the one to restore.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // The text is copied at once, since the pointer from getenv may not survive the setenv
      // below.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // A variable that did not exist before is removed again, not left behind empty.
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST_F(ApplicationTest, DeviceIdIsMadeOnceAndKeptAcrossRuns) {
  std::string first;
  {
    Application app(dir_, &log_);
    first = app.device_id();
    EXPECT_TRUE(looks_like_id(first)) << first;
    EXPECT_EQ(app.device_id(), first);
  }
  Application again(dir_, &log_);
  EXPECT_EQ(again.device_id(), first);
  Application elsewhere(dir_.parent_path() / "other", &log_);
  EXPECT_NE(elsewhere.device_id(), first);
}

TEST_F(ApplicationTest, DamagedDeviceIdFileIsReplacedByANewId) {
  // In order: nothing, text of the wrong length, one character short, one too long, and the right
  // length with a letter outside the hex digits.
  const std::string cases[] = {"", "not an id at all", std::string(31, 'a'), std::string(32, 'a') + "x",
                               std::string(32, 'G')};
  for (const auto& damaged : cases) {
    SCOPED_TRACE("\"" + damaged + "\"");
    // On the first pass the data folder does not exist, so this relies on write_file_atomic making
    // it.
    ASSERT_TRUE(write_file_atomic(dir_ / "device_id", damaged));
    LogCapture capture(log_);
    Application app(dir_, &log_);
    std::string id = app.device_id();
    EXPECT_TRUE(looks_like_id(id)) << id;
    EXPECT_TRUE(capture.contains((dir_ / "device_id").string() + ": not a device id; making a new one",
                                 LogLevel::Warning));
    EXPECT_EQ(Application(dir_, &log_).device_id(), id);  // the new id is what the next run reads
  }
}

TEST_F(ApplicationTest, AnIdInEitherCaseIsKeptAsWritten) {
  // The second file holds 34 bytes: the id is its first 32, and the line ending must neither spoil
  // the id nor be rewritten.
  for (const std::string& kept : {std::string("0123456789ABCDEF0123456789ABCDEF"),
                                  std::string("0123456789abcdefABCDEF0123456789") + "\r\n"}) {
    ASSERT_TRUE(write_file_atomic(dir_ / "device_id", kept));
    LogCapture capture(log_);
    EXPECT_EQ(Application(dir_, &log_).device_id(), kept.substr(0, 32));
    EXPECT_EQ(read_file(dir_ / "device_id").value_or(""), kept);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(capture.entries().empty()) << capture.texts().front();
  }
}

TEST_F(ApplicationTest, RunsStartingTogetherOnAFreshFolderAgreeOnOneId) {
  for (int round = 0; round < 10; ++round) {
    // Every round has to start without an id file, or the callers would just read the one from the
    // round before.
    fs::remove_all(dir_);
    auto ids = cadence::testing::run_at_once(4, [&] {
      // Each caller has a log of its own, which leaves the folder as the only thing they share.
      Log quiet;
      quiet.set_stderr_silenced(true);
      return Application(dir_, &quiet).device_id();
    });
    // Stops the test here if a result is lacking, before ids[0] is read.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_TRUE(looks_like_id(ids[0])) << ids[0];
    for (const auto& id : ids) EXPECT_EQ(id, ids[0]) << "round " << round;
    EXPECT_EQ(read_file(dir_ / "device_id").value_or(""), ids[0] + "\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"device_id"});  // no temporaries behind
  }
}

TEST_F(ApplicationTest, AFolderThatCannotBeWrittenGivesNoIdAndSaysWhere) {
  // Root may write anywhere: a file standing where a folder should be stops it as well.
  ASSERT_TRUE(write_file_atomic(dir_.parent_path() / "blocker", "a file"));
  const fs::path folder = dir_.parent_path() / "blocker" / "data";
  LogCapture capture(log_);
  Application app(folder, &log_);
  EXPECT_EQ(app.device_id(), "");
  // Asking again after the failure must give the same empty answer, not an id that was never
  // stored.
  EXPECT_EQ(app.device_id(), "");
  EXPECT_NE(app.device_id_problem().find("the data folder '" + folder.string() + "' cannot be written"),
            std::string::npos)
      << app.device_id_problem();
  // An ASSERT, because the next line indexes the first entry.
  ASSERT_GE(capture.count(LogLevel::Error), 1);
  EXPECT_NE(capture.entries()[0].text.find(folder.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(folder));
}

namespace {
// Outlives a single test run, so the test clears it before use.
std::vector<std::string> g_browsed;
}

TEST_F(ApplicationTest, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // Besides other schemes, the refused rows cover an empty address, a space in front or inside, a
  // quote that could end a shell argument, and a single slash after the scheme.
  const Case cases[] = {
      {"https://example.com/store?id=3", true},
      {"http://example.com/versioncheck", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\";rm -rf ~", false},
      {"https:/example.com", false},
  };
  Application app(dir_, &log_);
  // Records the address, so the test can tell which ones got as far as the browser.
  app.browser = [](const std::string& url) { g_browsed.push_back(url); };
  g_browsed.clear();
  std::vector<std::string> accepted;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture capture(log_);
    EXPECT_EQ(app.open_url(c.url), c.opened);
    if (c.opened) {
      accepted.push_back(c.url);
    } else {
      EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    }
  }
  // Both lists are compared in order, so a refused address that slipped into either would show.
  EXPECT_EQ(app.opened_urls(), accepted);
  EXPECT_EQ(g_browsed, accepted);
}

TEST(ApplicationEnvironment, DataFolderComesFromTheOptionThenTheEnvironment) {
  struct Case {
    const char* name;
    const char* option;
    std::optional<std::string> cadence, xdg, home;
    const char* expected;
  };
  // The option and CADENCE_DATA_DIR are taken as they are, while XDG_DATA_HOME gains "/cadence"
  // and HOME gains "/.local/share/cadence".
  const Case cases[] = {
      {"option first", "/opt/run", "/env/cadence", "/xdg", "/home/p", "/opt/run"},
      {"then CADENCE_DATA_DIR", "", "/env/cadence", "/xdg", "/home/p", "/env/cadence"},
      {"then XDG_DATA_HOME", "", std::nullopt, "/xdg", "/home/p", "/xdg/cadence"},
      {"empty counts as unset", "", "", "", "/home/p", "/home/p/.local/share/cadence"},
      {"then HOME", "", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/cadence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so the real environment is back before the next row begins.
    EnvGuard env;
    env.set("CADENCE_DATA_DIR", c.cadence);
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(resolve_data_dir(c.option), fs::path(c.expected));
  }
}

TEST(ApplicationEnvironment, SystemLocaleComesFromTheFirstSetVariable) {
  struct Case {
    std::optional<std::string> lc_all, lc_messages, lang;
    const char* expected;
  };
  // Encoding and modifier are cut off: "fr_FR@euro" gives "fr_FR". An empty LC_ALL is passed over,
  // but "POSIX" there counts as set and gives "en" even though LANG names German.
  const Case cases[] = {
      {"ko_KR.UTF-8", "fr_FR.UTF-8", "de_DE", "ko_KR"},
      {"", "fr_FR@euro", "de_DE", "fr_FR"},
      {std::nullopt, std::nullopt, "ja_JP.eucJP", "ja_JP"},
      {std::nullopt, std::nullopt, "C.UTF-8", "en"},
      {"POSIX", std::nullopt, "de_DE", "en"},
      {std::nullopt, std::nullopt, std::nullopt, "en"},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("LC_ALL", c.lc_all);
    env.set("LC_MESSAGES", c.lc_messages);
    env.set("LANG", c.lang);
    EXPECT_EQ(locale_from_environment(), c.expected) << c.expected;
  }
}
