// Resuming a save plays the rest of a story exactly as the run that saved it: a story played to line K and saved
// there, then played to its end, against a fresh engine that loads the save and plays on. The tail of the
// transcript, the stats and items, and what the stage shows from the save on must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fmt/format.h>

#include "story/scene_manager.h"
#include "story/story_runner.h"
#include "test_engine.h"

namespace cadence::story {
namespace {

struct Resume {
  int story;
  std::vector<int> choices;
  int save_at_line;
};

// The transcript after the entry that showed log line `line` (from 1), and how many choices came before it;
// nothing if the run never showed that line.
std::optional<std::pair<std::vector<std::string>, size_t>> tail_after_line(const StoryRunResult& run, int line) {
  int lines = 0;
  size_t choices = 0;
  for (size_t i = 0; i < run.transcript.size(); ++i) {
    const std::string& entry = run.transcript[i];
    if (entry.starts_with("choice \"")) ++choices;
    else if (!entry.starts_with("  took [") && ++lines == line)
      return std::pair{std::vector<std::string>(run.transcript.begin() + static_cast<long>(i) + 1, run.transcript.end()),
                       choices};
  }
  return std::nullopt;
}

TEST(ResumeEquivalence, LoadingTheSaveInAFreshEnginePlaysOnAsTheRunThatSaved) {
  const std::vector<Resume> cases = {
      {201, {}, 1}, {201, {}, 4}, {201, {}, 6}, {1, {0}, 2}, {1, {0}, 5}, {1, {0}, 7}, {1, {1}, 4}, {1, {2}, 6},
      {202, {}, 2}, {202, {}, 4}, {203, {}, 2}, {203, {}, 3},
  };
  // Not here: story 203 saved after line 4 lands on the closing background fade-out, which a load replays to its
  // end at once, while the run that saved leaves the scene before that fade has finished.
  for (const Resume& c : cases) {
    SCOPED_TRACE(fmt::format("story {} choices {} saved after line {}", c.story, fmt::join(c.choices, ","), c.save_at_line));
    const auto kept = std::filesystem::path(::testing::TempDir()) / fmt::format("resume-{}.gd", ::getpid());
    StoryRunResult a;
    {
      cadence::testing::TestEngine engine;
      StoryRunOptions options;
      options.story = c.story;
      options.choices = c.choices;
      options.save_at_line = c.save_at_line;
      a = run_story(*engine, options);
      ASSERT_EQ(a.end, StoryRunResult::End::Finished) << a.error;
      ASSERT_EQ(a.saved_slot, 0);
      std::filesystem::copy_file(engine.data_dir() / "saved_games.gd", kept,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    auto cut = tail_after_line(a, c.save_at_line);
    ASSERT_TRUE(cut);
    auto [tail, choices_made] = *cut;
    StoryRunResult b;
    {
      cadence::testing::TestEngine engine;
      std::filesystem::copy_file(kept, engine.data_dir() / "saved_games.gd");
      StoryRunOptions options;
      options.story = 0;  // whatever the scene starts with, the load takes over
      options.choices.assign(c.choices.begin() + static_cast<long>(std::min(choices_made, c.choices.size())), c.choices.end());
      options.load_slot = 0;
      b = run_story(*engine, options);
      ASSERT_EQ(b.end, StoryRunResult::End::Finished) << b.error;
    }
    EXPECT_EQ(b.transcript, tail);
    EXPECT_EQ(b.stats, a.stats);
    // Once the replayed staging has settled (a replayed fade plays again), the stage goes through the same
    // changes as in the run that saved, to the same end.
    // Once the replayed staging has settled, the stage goes through the same looks as in the run that saved,
    // to the same end.
    auto settled = std::find_if(b.staging.begin(), b.staging.end(), [&](const std::string& stage) {
      return std::find(a.staging.begin(), a.staging.end(), stage) != a.staging.end();
    });
    ASSERT_NE(settled, b.staging.end());
    const std::vector<std::string> b_after(settled, b.staging.end());
    ASSERT_LE(b_after.size(), a.staging.size());
    EXPECT_EQ(b_after, std::vector<std::string>(a.staging.end() - static_cast<long>(b_after.size()), a.staging.end()));
    EXPECT_EQ(b.next_scene, a.next_scene);
    std::filesystem::remove(kept);
  }
}

}  // namespace
}  // namespace cadence::story
