/*
 * Checks the whole-file helpers against a real folder on disk: write_file_atomic, read_file and
 * create_file_exclusive. The fixture gives each test an empty folder and deletes it afterwards. A
 * test writes through a helper, reads the bytes back with read_file, and lists the folder so that
 * a temporary left behind shows up as an extra name. Failures are expected as a return value plus
 * a message naming the file, not as exceptions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "formats/atomic_file.h"

using namespace cadence;
namespace fs = std::filesystem;

namespace {

class AtomicFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir_ = fs::path(testing::TempDir()) / ("atomic_file_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a folder left by an interrupted run could already have this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Names of everything left in the folder, to catch stray temporaries.
  std::vector<std::string> listing(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no specified order; sorting lets the tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(AtomicFile, WritesIntoNewFoldersAndReadsBackExactBytes) {
  const fs::path file = dir_ / "a" / "b" / "data.bin";
  // The length is passed because construction from the bare literal would stop at the zero byte
  // after "one".
  const std::string bytes("one\0two\r\n한국어\xff", 17);
  std::string error;
  ASSERT_TRUE(write_file_atomic(file, bytes, &error)) << error;
  auto back = read_file(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, bytes);
  EXPECT_EQ(listing(file.parent_path()), std::vector<std::string>{"data.bin"});
}

TEST_F(AtomicFile, ReplacesOldContentWholeAndLeavesNoTemporaries) {
  const fs::path file = dir_ / "settings.json";
  ASSERT_TRUE(write_file_atomic(file, std::string(100000, 'x')));
  // Five bytes over 100000: writing in place without truncating would leave a tail of x's behind
  // them.
  ASSERT_TRUE(write_file_atomic(file, "short"));
  EXPECT_EQ(read_file(file).value_or("?"), "short");
  ASSERT_TRUE(write_file_atomic(file, ""));
  // The "?" fallback tells a failed read apart from a file that is really empty.
  EXPECT_EQ(read_file(file).value_or("?"), "");
  EXPECT_EQ(listing(dir_), std::vector<std::string>{"settings.json"});
}

TEST_F(AtomicFile, FailedWriteNamesTheFileAndKeepsWhatWasThere) {
  // A folder in the way of the target: the rename must fail and the folder survive as it was.
  const fs::path target = dir_ / "taken";
  fs::create_directories(target / "inside");
  std::string error;
  EXPECT_FALSE(write_file_atomic(target, "new", &error));
  EXPECT_NE(error.find(target.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // The failed write must also clear away any temporary it made next to the target.
  EXPECT_EQ(listing(dir_), std::vector<std::string>{"taken"});

  // A file where a parent folder should be.
  std::ofstream(dir_ / "plain") << "x";
  error.clear();
  EXPECT_FALSE(write_file_atomic(dir_ / "plain" / "child.json", "new", &error));
  EXPECT_NE(error.find("child.json"), std::string::npos) << error;
  EXPECT_EQ(read_file(dir_ / "plain").value_or("?"), "x");

  EXPECT_FALSE(write_file_atomic(fs::path(), "x", &error));  // no crash without a name
}

TEST_F(AtomicFile, WritesThroughSymbolicLinksToTheirTargets) {
  fs::create_directories(dir_ / "synced");
  const fs::path target = dir_ / "synced" / "saved_games.gd";
  std::ofstream(target) << "old";
  fs::create_symlink(target, dir_ / "absolute.gd");
  // A relative link is resolved from the folder that holds the link, not from the working
  // directory.
  fs::create_symlink("synced/saved_games.gd", dir_ / "relative.gd");
  fs::create_symlink("relative.gd", dir_ / "chain.gd");
  // The target does not exist yet, so the write has to create it where the link points.
  fs::create_symlink("synced/not_yet.gd", dir_ / "dangling.gd");
  const std::pair<const char*, fs::path> cases[] = {{"absolute.gd", target},
                                                    {"relative.gd", target},
                                                    {"chain.gd", target},
                                                    {"dangling.gd", dir_ / "synced" / "not_yet.gd"}};
  for (const auto& [link, written] : cases) {
    std::string error;
    // Three of the links share one target, so each write carries its link's name; text left by the
    // previous case cannot pass for this one.
    ASSERT_TRUE(write_file_atomic(dir_ / link, std::string("through ") + link, &error)) << error;
    // Renaming a temporary over the link itself would turn it into a plain file and leave the
    // target old.
    EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    EXPECT_EQ(read_file(written).value_or("?"), std::string("through ") + link);
  }
  EXPECT_EQ(listing(dir_ / "synced"), (std::vector<std::string>{"not_yet.gd", "saved_games.gd"}));

  // Two links that point at each other never reach a file, so following them has to end in an
  // error.
  fs::create_symlink("loop_b", dir_ / "loop_a");
  fs::create_symlink("loop_a", dir_ / "loop_b");
  std::string error;
  EXPECT_FALSE(write_file_atomic(dir_ / "loop_a", "x", &error));
  EXPECT_NE(error.find("loop_a"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop_a"));
}

TEST_F(AtomicFile, ReadFailuresNameTheFile) {
  // The second case is a folder: it exists but cannot be read as a file.
  const fs::path cases[] = {dir_ / "missing.json", dir_};
  for (const auto& path : cases) {
    std::string error;
    EXPECT_FALSE(read_file(path, &error).has_value()) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_FALSE(read_file(path).has_value());  // the message is optional
  }
}

TEST_F(AtomicFile, ExclusiveCreationNeverReplacesWhatIsThere) {
  const fs::path file = dir_ / "keys" / "device_id";
  std::string error;
  ASSERT_EQ(create_file_exclusive(file, "first\n", 0600, &error), ExclusiveCreate::Created) << error;
  // The mask drops the set-id and sticky bits, leaving the nine permission bits to compare with
  // 0600.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(create_file_exclusive(file, "second\n"), ExclusiveCreate::AlreadyThere);
  EXPECT_EQ(read_file(file).value_or("?"), "first\n");
  // A folder counts as something there, too.
  fs::create_directories(dir_ / "folder");
  EXPECT_EQ(create_file_exclusive(dir_ / "folder", "x"), ExclusiveCreate::AlreadyThere);
  EXPECT_EQ(listing(file.parent_path()), std::vector<std::string>{"device_id"});

  std::ofstream(dir_ / "plain") << "x";
  // A plain file as the parent is a failure, not AlreadyThere: nothing exists at the path asked
  // for.
  EXPECT_EQ(create_file_exclusive(dir_ / "plain" / "child", "x", 0644, &error), ExclusiveCreate::Failed);
  EXPECT_NE(error.find("child"), std::string::npos) << error;
  EXPECT_EQ(create_file_exclusive(fs::path(), "x"), ExclusiveCreate::Failed);
}
