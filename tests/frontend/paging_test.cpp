// The paging scroll view and the song previews on it: layout, the stored page, button steps and holds on real
// time, the empty view, and previews that start off, wait a second, and play the page on show from its start time.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "frontend/scroll_snap_rect.h"
#include "frontend/song_preview.h"
#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence {
using namespace cadence::frontend;
namespace {

using testing::TestEngine;

// The defaults describe a horizontal song view of five pages. Tests name just the fields they
// change, and such initialisers must keep the order of declaration: pages, song, infinity,
// horizontal, vertical.
struct ViewSpec {
  int pages = 5;
  bool song = true;
  bool infinity = false;
  bool horizontal = true;
  bool vertical = false;
};

// A "Song image" view 1000 wide and 500 high over a canvas, its pages and its two buttons.
struct View {
  GameObject* root = nullptr;
  ScrollSnapRect* snap = nullptr;
  RectTransform* content = nullptr;
  Button* prev = nullptr;
  Button* next = nullptr;
  int prev_clicks = 0, next_clicks = 0;

  // Takes no engine as an argument, so a TestEngine has to be alive before a View is built; the
  // tests declare them in that order.
  explicit View(const ViewSpec& spec) {
    GameObject& canvas = testing::make_canvas();
    root = &testing::make_box(canvas, "Song image", {0, 0, 1000, 500});
    root->set_active(false);  // the fields are set before it wakes, as a scene file sets them
    auto& scroll = root->add_component<ScrollRect>();
    scroll.horizontal = spec.horizontal;
    scroll.vertical = spec.vertical;
    GameObject& c = testing::make_box(*root, "Content", {0, 0, 0, 0});
    content = c.get_component<RectTransform>();
    // With anchors and pivot in the middle, an anchored position is the distance between two
    // centres. The expected positions in the tests rely on this for the content and for its pages.
    content->anchor_min = content->anchor_max = content->pivot = {0.5f, 0.5f};
    scroll.content = content;
    for (int i = 0; i < spec.pages; ++i) {
      auto* page = testing::make_box(c, "Page" + std::to_string(i), {0, 0, 1000, 500}).get_component<RectTransform>();
      page->anchor_min = page->anchor_max = page->pivot = {0.5f, 0.5f};
    }
    prev = &testing::make_button(canvas, "Prev", {0, 600, 100, 100}, prev_clicks);
    next = &testing::make_button(canvas, "Next", {900, 600, 100, 100}, next_clicks);
    snap = &root->add_component<ScrollSnapRect>();
    snap->prevButton = prev;
    snap->nextButton = next;
    snap->isSongSelect = spec.song;
    snap->isInfinityMode = spec.infinity;
    root->set_active(true);
  }
};

// With three pages of 1000 by 500, the content is 3 x 1000 = 3000 long. Page 0 then has its centre
// at -1500 + 500 = -1000, and the content must stand at the opposite offset, 1000, to bring that
// page to the middle. Vertically the same sums give 1500, 500 and -500, because page 0 is at the
// top and y grows upwards.
TEST(PagingView, LaysThePagesOutSideBySideInItsDirection) {
  struct Case {
    bool horizontal;
    Vec2 content_size, content_at, page_at[3], shows[3];
  };
  const Case cases[] = {
      {true, {3000, 0}, {1500, 0}, {{-1000, 0}, {0, 0}, {1000, 0}}, {{1000, 0}, {0, 0}, {-1000, 0}}},
      {false, {0, 1500}, {0, 750}, {{0, 500}, {0, 0}, {0, -500}}, {{0, -500}, {0, 0}, {0, 500}}},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    View view({.pages = 3, .horizontal = c.horizontal, .vertical = !c.horizontal});
    // Before the first frame the view has woken but not started: lay out and look at it right after start.
    engine.run(1);
    // The size grows along the paging direction alone; the other side stays 0.
    EXPECT_EQ(view.content->size_delta, c.content_size) << c.horizontal;
    ASSERT_EQ(view.snap->_pagePositions.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(view.content->game_object().child(i)->get_component<RectTransform>()->anchored_position, c.page_at[i])
          << c.horizontal << " page " << i;
      EXPECT_EQ(view.snap->_pagePositions[i], c.shows[i]) << c.horizontal << " page " << i;
    }
    EXPECT_EQ(view.content->anchored_position, c.shows[0]) << "page 0 on show";
  }
}

TEST(PagingView, TheContentStartsHalfItsSizeAlong) {
  TestEngine engine;
  View view({.pages = 3});
  engine.run(1);
  // Start has already moved the content to 1000 to show page 0. Laying out again puts it back at
  // 3000 / 2 = 1500, where no page is centred, so a page must be shown after this step.
  view.snap->SetPagePositions();  // the layout step alone, without showing a page
  EXPECT_EQ(view.content->anchored_position, (Vec2{1500, 0}));
}

TEST(PagingView, DirectionFollowsTheScrollViewAndWarnsWhenItIsNotOne) {
  struct Case {
    bool horizontal, vertical, runs_horizontally, warns;
  };
  // Exactly one direction set is taken as it is. Both set, or neither, falls back to horizontal
  // with the warning.
  const Case cases[] = {
      {true, false, true, false}, {false, true, false, false}, {true, true, true, true}, {false, false, true, true}};
  for (const Case& c : cases) {
    TestEngine engine;
    View view({.pages = 2, .horizontal = c.horizontal, .vertical = c.vertical});
    engine.run(1);
    EXPECT_EQ(view.snap->_horizontal, c.runs_horizontally) << c.horizontal << c.vertical;
    EXPECT_EQ(engine.log().contains("Confusing setting of horizontal/vertical direction. Default set to horizontal.",
                                    LogLevel::Warning),
              c.warns)
        << c.horizontal << c.vertical;
  }
}

TEST(PagingView, AStoredPageBeyondTheLastShowsTheLastAndTheButtonsFollowTheEnds) {
  TestEngine engine;
  // Page 7 does not exist among five, so the view must clamp it to index 4 before using it to look
  // up a position.
  engine->settings().set_int("lastsong", 7);
  View view({.pages = 5});
  engine.run(1);
  EXPECT_EQ(view.snap->_currentPage, 4);
  // Five pages make the content 5000 long, so page i is on show with the content at 2000 - 1000 *
  // i: -2000 for page 4, -1000 for page 3.
  EXPECT_EQ(view.content->anchored_position, (Vec2{-2000, 0}));
  EXPECT_TRUE(view.prev->interactable);
  EXPECT_FALSE(view.next->interactable);

  view.snap->NextScreen();  // a step past the end glides to the same page
  engine.run(1);
  EXPECT_EQ(view.snap->_currentPage, 4);
  view.snap->PreviousScreen();
  EXPECT_EQ(view.snap->_currentPage, 3);  // current from the start of the glide
  // Long enough for the glide to end. The exact comparison below holds because the content lands
  // on the page's position, not merely near it.
  engine.run_seconds(2);
  EXPECT_EQ(view.content->anchored_position, (Vec2{-1000, 0}));
  EXPECT_FALSE(view.snap->_lerp);
  EXPECT_TRUE(view.next->interactable);

  // No frame runs between these steps, so each counts from the page the one before made current: 3
  // goes to 2, 1, 0, and the last two stay at 0.
  for (int i = 0; i < 5; ++i) view.snap->PreviousScreen();
  engine.run(1);
  EXPECT_EQ(view.snap->_currentPage, 0);
  EXPECT_FALSE(view.prev->interactable);
}

TEST(PagingView, TheIndicatorsLightThePageOnShow) {
  TestEngine engine;
  engine->settings().set_int("lastsong", 4);
  View view({.pages = 5});
  // The constructor woke the view, but it has not started yet. Switching it off here lets the
  // icons and sprites be set before the first frame starts it and lights the stored page's dot.
  view.root->set_active(false);
  GameObject& dots = testing::make_box(*view.root->parent(), "Dots", {0, 700, 500, 50});
  for (int i = 0; i < 5; ++i) testing::make_box(dots, "Dot" + std::to_string(i), {0, 0, 50, 50}).add_component<Image>();
  view.snap->unselectedPage = engine->resources().load<Sprite>("UI/PageDot");
  view.snap->selectedPage = engine->resources().load<Sprite>("UI/PageDotOn");
  // Both sprites must have loaded, or the comparisons below could match a dot that has no sprite
  // at all.
  ASSERT_TRUE(view.snap->unselectedPage && view.snap->selectedPage);
  view.snap->pageSelectionIcons = &dots;
  view.root->set_active(true);
  // Gathers every lit dot, so comparing with a list of one proves both that the right dot is lit
  // and that no other is.
  auto lit = [&] {
    std::vector<int> on;
    for (int i = 0; i < 5; ++i)
      if (dots.child(i)->get_component<Image>()->sprite == view.snap->selectedPage) on.push_back(i);
    return on;
  };
  engine.run(1);
  EXPECT_EQ(lit(), std::vector<int>{4});
  view.snap->PreviousScreen();
  engine.run_seconds(2);
  EXPECT_EQ(lit(), std::vector<int>{3});
  EXPECT_EQ(dots.child(4)->get_component<Image>()->sprite, view.snap->unselectedPage);
}

TEST(PagingView, EachScreenKeepsItsPageUnderItsOwnKey) {
  struct Case {
    bool song, infinity;
    const char* key;
  };
  // The song flag is looked at first: with both flags set the key is still "lastsong". The
  // infinity flag decides between the other two keys.
  const Case cases[] = {{true, true, "lastsong"}, {false, true, "lastinfinity"}, {false, false, "lastmovie"}};
  for (const Case& c : cases) {
    TestEngine engine;
    // The other keys hold 1 and the expected one 3, so reading a wrong key shows up as page 1, and
    // writing to a wrong key as a value that is no longer 1.
    for (const char* key : {"lastsong", "lastinfinity", "lastmovie"}) engine->settings().set_int(key, 1);
    engine->settings().set_int(c.key, 3);
    View view({.pages = 5, .song = c.song, .infinity = c.infinity});
    engine.run(1);
    EXPECT_EQ(view.snap->_currentPage, 3) << c.key;
    view.snap->PreviousScreen();
    // No frame has run since the step, so the glide from page 3 has not moved yet. The stored page
    // is the current one, 2, and not the one still in view.
    view.snap->LastPosition();
    EXPECT_EQ(engine->settings().get_int(c.key), 2) << c.key;
    EXPECT_FALSE(engine->settings().dirty()) << c.key << ": written out at once";
    for (const char* key : {"lastsong", "lastinfinity", "lastmovie"})
      if (std::string(key) != c.key) {
        EXPECT_EQ(engine->settings().get_int(key), 1) << c.key << " touched " << key;
      }
  }
}

TEST(PagingView, HoldingAButtonStepsEveryFifthOfASecondOfRealTime) {
  struct Case {
    double held;
    float time_scale;
    int page;
  };
  // Steps at about 0.2 s and 0.4 s of holding, each resetting the held time; the last page stops the steps.
  const Case cases[] = {{0.1, 1, 0}, {0.3, 1, 1}, {0.5, 1, 2}, {0.5, 0, 2}, {1.3, 1, 4}};
  for (const Case& c : cases) {
    TestEngine engine;
    View view({.pages = 5});
    engine.run(1);
    // The two rows of 0.5 s differ only in this scale and must end on the same page, which shows
    // that the hold does not depend on game time.
    engine->time().set_time_scale(c.time_scale);
    view.snap->NextScreenHold();
    engine.run_seconds(c.held);
    view.snap->NextScreenUp();
    // The wait checks two things: letting go ends the stepping, so the page stays as it was, and
    // the glide reaches its target even in the row where the time scale is 0.
    engine.run_seconds(2);
    EXPECT_EQ(view.snap->_currentPage, c.page) << c.held << " s at scale " << c.time_scale;
    EXPECT_EQ(view.content->anchored_position, view.snap->_pagePositions[c.page]) << c.held << " s: glided there";
  }

  // The other pair of hold calls steps backwards. From page 4, half a second gives two steps, to
  // page 2, with one log line for each step.
  TestEngine engine;
  engine->settings().set_int("lastsong", 4);
  View view({.pages = 5});
  engine.run(1);
  view.snap->NextDcreenHold();
  engine.run_seconds(0.5);
  view.snap->NextDcreenUp();
  EXPECT_EQ(view.snap->_currentPage, 2);
  EXPECT_EQ(engine.log().count("계계속 눌리고 있어"), 2);
}

TEST(PagingView, AViewWithNoPagesStaysPutWithBothButtonsOff) {
  TestEngine engine;
  // A stored page other than 0 makes the empty view deal with an index that has no position behind
  // it, at start as well as in the step and the hold below.
  engine->settings().set_int("lastsong", 2);
  View view({.pages = 0});
  engine.run(1);
  view.snap->NextScreen();
  view.snap->NextScreenHold();
  engine.run_seconds(0.5);
  EXPECT_FALSE(view.prev->interactable);
  EXPECT_FALSE(view.next->interactable);
  EXPECT_FALSE(view.snap->_lerp);
  EXPECT_TRUE(view.snap->_pagePositions.empty());
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
}

// The path given here is what the preview test reads back from the playing source to tell which
// song it is.
Resource<AudioClip> song_clip(int i) {
  return Resource<AudioClip>(AudioClip::described("song" + std::to_string(i), 120), "Music/song" + std::to_string(i));
}

// Three song pages, each with a sampler and a preview object left active in the scene.
struct Previews {
  View view{{.pages = 3}};
  UIJudgement* judge = nullptr;
  GameObject* preview[3] = {};
  AudioSource* source[3] = {};
  Text* levels[3] = {};
  GameObject* level_box = nullptr;
  // The starts lie far apart compared with the tolerances of the test, so a preview begun at 0 or
  // at another page's start would fail.
  static constexpr float start_time[3] = {12.5f, 30, 47.25f};

  Previews() {
    judge = &engine().create_object("UIJudgement").add_component<UIJudgement>();
    for (int i = 0; i < 3; ++i) {
      GameObject& p = engine().create_object("Preview" + std::to_string(i));
      source[i] = &p.add_component<AudioSource>();
      source[i]->set_clip(song_clip(i));
      auto& start = p.add_component<AudioStart>();
      // The nine levels are all different, so a number from the wrong song or the wrong difficulty
      // is noticed. The third preview, for example, has 3, 6 and 9.
      start.Ez = i + 1;
      start.Nm = i + 4;
      start.Hd = i + 7;
      start.StartTime = start_time[i];
      preview[i] = &p;
      auto& sample = engine().create_object("Sample" + std::to_string(i)).add_component<AudioSample>();
      sample.music = &p;
      // Counts from 1 while pages count from 0: the sample for page 0 has 1.
      sample.MusicInt = i + 1;
    }
    level_box = &engine().create_object("Levels");
    // Kept off while the component is added and its three labels are set, so that it first wakes
    // with them in place.
    level_box->set_active(false);
    auto& level = level_box->add_component<Level>();
    for (int i = 0; i < 3; ++i) {
      levels[i] = &engine().create_object("Level" + std::to_string(i), level_box).add_component<Text>();
    }
    level.ezlevel = levels[0];
    level.nmlevel = levels[1];
    level.hdlevel = levels[2];
  }
  // Counts sources that are sounding, whether or not their objects are the expected ones; the
  // tests check that separately.
  int playing() const {
    int n = 0;
    for (AudioSource* s : source) n += s->is_playing();
    return n;
  }
};

TEST(SongPreview, PreviewsStartOffWaitASecondOfRealTimeThenPlayThePageOnShowFromItsStart) {
  TestEngine engine;
  Previews p;
  engine->time().set_time_scale(0);  // the wait is real time: a paused clock does not hold it
  engine.run(1);
  for (GameObject* o : p.preview) EXPECT_FALSE(o->active_self()) << o->name << " is switched off on start";
  engine.run_seconds(0.9);
  EXPECT_EQ(p.playing(), 0);
  EXPECT_FALSE(p.judge->SoundCool);

  // Together with the 0.9 s before, this passes the one second mark by about 0.1 s. The preview
  // has therefore played for about that long, which the tolerance of 0.15 on its time allows for.
  engine.run_seconds(0.2);
  EXPECT_TRUE(p.judge->SoundCool);
  EXPECT_TRUE(p.preview[0]->active_self());
  EXPECT_FALSE(p.preview[1]->active_self());
  ASSERT_TRUE(p.source[0]->is_playing());
  EXPECT_EQ(p.playing(), 1);
  EXPECT_NEAR(p.source[0]->time(), Previews::start_time[0], 0.15);
  EXPECT_EQ(p.source[0]->clip().path(), "Music/song0");
  EXPECT_EQ(p.judge->ez, 1);

  p.view.snap->NextScreen();
  p.view.snap->NextScreen();
  engine.run(2);
  EXPECT_FALSE(p.preview[0]->active_self());
  EXPECT_TRUE(p.preview[2]->active_self());
  EXPECT_EQ(p.playing(), 1);
  ASSERT_TRUE(p.source[2]->is_playing());
  EXPECT_NEAR(p.source[2]->time(), Previews::start_time[2], 0.05);
  EXPECT_EQ((std::array{p.judge->ez, p.judge->nm, p.judge->hd}), (std::array{3, 6, 9}));
  // The labels are read straight after this call with no frame between, so switching the box on is
  // what fills them from the judgement's current levels.
  p.level_box->set_active(true);
  EXPECT_EQ(p.levels[0]->text + " " + p.levels[1]->text + " " + p.levels[2]->text, "3 6 9");

  p.judge->SoundStop();
  engine.run_seconds(1);
  EXPECT_EQ(p.playing(), 0);
  p.view.snap->PreviousScreen();
  engine.run_seconds(1);
  EXPECT_EQ(p.playing(), 0) << "no preview until the screen is entered again";
}

TEST(SongPreview, ASecondJudgementDestroysItsOwnObject) {
  TestEngine engine;
  auto& first = engine->create_object("UIJudgement").add_component<UIJudgement>();
  GameObject& other = engine->create_object("Other");
  // A Ref turns false once its object is destroyed, so it can be tested after the frame, when the
  // plain reference must no longer be used.
  Ref<GameObject> other_ref = &other;
  other.add_component<UIJudgement>();
  engine.run(1);
  EXPECT_FALSE(other_ref);
  EXPECT_EQ(UIJudgement::instance.get(), &first);
}

}  // namespace
}  // namespace cadence
