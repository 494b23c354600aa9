// Texts of the game's languages set with real fonts: Korean, Japanese and Thai have a glyph for every character in
// the face chosen for them (no missing-glyph boxes) and leave ink where the canvas puts them; the measurer the
// window installs is the one line breaks use.
#include "desktop_fixture.h"
#include "engine/ui/text.h"
#include "engine/ui/text_measure.h"
#include "ui_helpers.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

using Texts = DesktopTest;

TEST_F(Texts, KoreanJapaneseAndThaiTextsHaveEveryGlyphAndShowWhereTheyArePlaced) {
  open(1280, 720);
  struct Case {
    const char* language;
    const char* text;
    desktop::Script script;
  };
  const Case cases[] = {{"Korean", "화면을 터치하세요", desktop::Script::Hangul},
                        {"Japanese", "タッチしてスタート", desktop::Script::Japanese},
                        {"Thai", "แตะหน้าจอเพื่อเริ่มเกม", desktop::Script::Thai},
                        {"Russian", "Коснитесь экрана", desktop::Script::Cyrillic},
                        {"Vietnamese", "Chạm để bắt đầu", desktop::Script::Latin}};
  GameObject& canvas = make_canvas();
  std::vector<Rect> boxes;
  float y = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(desktop::script_of(c.text), c.script);
    EXPECT_TRUE(window->fonts().covers(nullptr, c.text)) << window->fonts().face_for(nullptr, c.text).file;
    GameObject& box = make_box(canvas, c.language, {20, y, 900, 80});
    auto& t = box.add_component<Text>();
    t.text = c.text;
    t.font_size = 48;
    t.wrap = false;
    boxes.push_back({20, y, 900, 80});
    y += 120;
  }
  Picture pic = draw();
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].language);
    Rect ink = pic.ink_box(boxes[i], [](Rgb c) { return c.r > 128; });
    // The measured width is what the glyphs cover, give or take the side bearings (wide in CJK faces).
    EXPECT_NEAR(ink.width, list.texts[i].width, 4 + 0.05f * list.texts[i].width);
    EXPECT_GT(ink.height, 20);
  }

  // The check can fail: a Latin face has no Hangul.
  Font latin;
  latin.file = window->fonts().face_for(nullptr, "Touch").file;
  ASSERT_FALSE(latin.file.empty());
  EXPECT_FALSE(window->fonts().covers(&latin, cases[0].text));
  EXPECT_TRUE(window->fonts().covers(&latin, "Touch to start"));
}

TEST_F(Texts, TheWindowsMeasurerBreaksLinesByRealGlyphWidths) {
  open(640, 360);
  GameObject& canvas = make_canvas();
  auto& t = make_box(canvas, "Narrow", {0, 0, 200, 300}).add_component<Text>();
  t.font_size = 40;
  // Same letter count, very different widths in a proportional face.
  t.text = "iiii iiii iiii";
  size_t thin = t.lines(40, 200).size();
  t.text = "WWWW WWWW WWWW";
  size_t wide = t.lines(40, 200).size();
  EXPECT_LT(thin, wide);
  EXPECT_EQ(&text_measurer(), static_cast<const TextMeasurer*>(&window->fonts()));
  window.reset();
  // Closing the window puts the described metrics back: one average advance for every letter.
  EXPECT_EQ(t.lines(40, 200).size(), (t.text = "iiii iiii iiii", t.lines(40, 200).size()));
}

}  // namespace

namespace {

TEST_F(Texts, ThaiBreaksBetweenWordsNeverInsideOne) {
  open(640, 360);
  GameObject& canvas = make_canvas();
  auto& t = make_box(canvas, "Thai", {0, 0, 150, 400}).add_component<Text>();
  t.font_size = 32;
  // "Touch the screen to start the game": touch | screen (face + screen) | to | start | game.
  const std::vector<std::string> words{"แตะ", "หน้า", "จอ", "เพื่อ", "เริ่ม", "เกม"};
  std::string all;
  std::vector<size_t> boundaries{0};
  for (const auto& w : words) boundaries.push_back((all += w).size());
  t.text = all;
  auto lines = t.lines(32, 150);
  ASSERT_GT(lines.size(), 1u) << "a Thai sentence wider than its box stayed on one line";
  std::string joined;
  for (const auto& l : lines) {
    joined += l;
    EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), joined.size()), boundaries.end())
        << "a line ends inside a word: " << l;
    EXPECT_LE(t.measure(32, l), 150.f + 0.5f) << l;
  }
  EXPECT_EQ(joined, all) << "characters were lost or doubled";
}

}  // namespace
