// Texts of the game's languages set with real fonts: Korean, Japanese and Thai have a glyph for every character in
// the face chosen for them (no missing-glyph boxes) and leave ink where the canvas puts them; the measurer the
// window installs is the one line breaks use. Faces come from the font chains; bold and italic runs are drawn and
// measured in the family's bold and italic faces.
#include <SDL_ttf.h>

#include "desktop_fixture.h"
#include "engine/resources.h"
#include "formats/utf8.h"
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

namespace {

// Bold and italic runs take the family's own faces where they are installed, and are measured in them.
TEST_F(Texts, BoldRunsAreWiderAndItalicRunsSlant) {
  open(1280, 480);
  const char* word = "IIIIHHHH";
  // Bold and italic go through the family's own faces where they are installed.
  desktop::FontFace bold = window->fonts().face_for(nullptr, word, true, false);
  desktop::FontFace italic = window->fonts().face_for(nullptr, word, false, true);
  const std::string regular = window->fonts().face_for(nullptr, word).file;
  ASSERT_FALSE(regular.empty());
  EXPECT_NE(bold.file, regular);
  EXPECT_EQ(bold.synthetic, 0);
  EXPECT_NE(italic.file, regular);
  EXPECT_GT(window->fonts().styled_width(nullptr, 40, word, true, false), window->fonts().width(nullptr, 40, word));
  // The Thai family has a bold face but no italic one: its italic is SDL2_ttf's slant of the upright face.
  const char* thai = "แตะหน้าจอ";
  desktop::FontFace thai_italic = window->fonts().face_for(nullptr, thai, false, true);
  EXPECT_EQ(thai_italic.file, window->fonts().face_for(nullptr, thai).file);
  EXPECT_EQ(thai_italic.synthetic, TTF_STYLE_ITALIC);
  EXPECT_EQ(window->fonts().face_for(nullptr, thai, true, false).synthetic, 0);

  GameObject& canvas = make_canvas();
  const std::string texts[3] = {word, std::string("<b>") + word + "</b>", std::string("<i>") + word + "</i>"};
  Rect boxes[3];
  for (int i = 0; i < 3; ++i) {
    boxes[i] = {20, 20 + 150.f * static_cast<float>(i), 1200, 120};
    auto& t = make_box(canvas, "Line" + std::to_string(i), boxes[i]).add_component<Text>();
    t.text = texts[i];
    t.font_size = 80;
    t.wrap = false;
  }
  Picture pic = draw();
  auto inked = [](Rgb c) { return c.r > 128; };
  Rect plain = pic.ink_box(boxes[0], inked), heavy = pic.ink_box(boxes[1], inked),
       slanted = pic.ink_box(boxes[2], inked);
  ASSERT_GT(plain.width, 0);
  EXPECT_GT(heavy.width, plain.width + 10);
  EXPECT_NEAR(list.texts[1].width, heavy.width, 4 + 0.05f * heavy.width);  // measured as drawn
  // The first I's left edge: straight up and down in the upright run, further right at the top when slanted.
  auto left_edge = [&](const Rect& box, float y) {
    Rect row = pic.ink_box({box.x, y, box.width, 1}, inked);
    return row.x;
  };
  auto lean = [&](const Rect& box) {
    return left_edge(box, box.y + box.height * 0.85f) - left_edge(box, box.y + box.height * 0.15f);
  };
  EXPECT_NEAR(lean(plain), 0, 1.5f);
  EXPECT_GT(lean(slanted), 6);
}

// Korean and Thai lines go through the chains in content/fonts.json: the face is the chain's first installed
// file for the script, and it has every glyph of the line, bold too.
TEST_F(Texts, KoreanAndThaiLinesTakeTheirChainsFaceWithEveryGlyph) {
  open(640, 360);
  FontChains chains;
  nlohmann::json description;
  std::string error;
  ASSERT_TRUE(read_json_file(e->config().content_dir / "fonts.json", description, error)) << error;
  ASSERT_TRUE(chains.load(description, error)) << error;
  auto exists = [](const std::string& f) { return std::filesystem::is_regular_file(f); };
  struct Case {
    const char* line;
    char32_t sample;
  };
  for (const Case& c : {Case{"오늘은 정말 좋은 날이에요!", U'오'}, Case{"วันนี้อากาศดีมาก 123", U'ว'}}) {
    SCOPED_TRACE(c.line);
    const std::string chosen = chains.file_for("Default", c.sample, exists);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(window->fonts().face_for(nullptr, c.line).file, chosen);
    EXPECT_TRUE(window->fonts().covers(nullptr, c.line));
    // Bold too, each piece in the face that draws it: the Thai face has no digits, the Latin face draws them.
    auto pieces = window->fonts().pieces(nullptr, c.line, true, false);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].face.file, window->fonts().face_for(nullptr, c.line, true, false).file);
    for (const auto& piece : pieces) {
      TTF_Font* f = window->fonts().open_face(piece.face, 24, piece.text);
      ASSERT_NE(f, nullptr);
      for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(piece.text)) {
        if (cp.value == ' ') continue;
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp.value)) << static_cast<uint32_t>(cp.value) << " in " << piece.face.file;
      }
    }
  }
}

// A chain naming a face that is not installed falls back along the chain, saying so once; a font with a chain of
// its own that covers no script of the text falls back to the default chain.
TEST_F(Texts, AMissingFaceInAChainFallsBackWithOneWarning) {
  open(640, 360);
  const std::string latin = window->fonts().face_for(nullptr, "Touch").file;
  ASSERT_FALSE(latin.empty());
  FontChains chains;
  std::string error;
  // Entries are font files or families fontconfig knows: neither of the first two is installed.
  ASSERT_TRUE(chains.load(nlohmann::json{{"Default",
                                          {{{"covers", {"Latin"}},
                                            {"files", {"No Such Face Sans", "/nowhere/Missing.ttf", "Noto Sans", latin}}}}},
                                         {"Rounded", {{{"covers", {"Thai"}}, {"files", {"/nowhere/Rounded.ttf"}}}}}},
                          error))
      << error;
  window->fonts().use_chains(chains);
  GameObject& canvas = make_canvas();
  auto& t = make_box(canvas, "Line", {20, 20, 600, 100}).add_component<Text>();
  t.text = "Touch to start";
  t.font_size = 40;
  Picture first = draw();
  draw();
  EXPECT_EQ(window->fonts().face_for(nullptr, t.text).file, latin);  // "Noto Sans", found by fontconfig
  EXPECT_GT(first.ink_box({20, 20, 600, 100}, [](Rgb c) { return c.r > 128; }).width, 100);
  for (const char* missing : {"No Such Face Sans", "/nowhere/Missing.ttf"}) {
    size_t said = 0;
    for (const auto& entry : e.log().entries())
      if (entry.text.find(missing) != std::string::npos) {
        ++said;
        EXPECT_EQ(entry.level, LogLevel::Warning);
      }
    EXPECT_EQ(said, 1u) << missing;
  }
  Font rounded;
  rounded.name = "Rounded";
  EXPECT_EQ(window->fonts().face_for(&rounded, "Touch").file, latin);
}

}  // namespace

namespace {

// Han characters are drawn in the face of the language on show: the Chinese texts in Noto Sans CJK's simplified and
// traditional faces, Japanese in its Japanese face, Korean in its Korean one, and the shapes really differ.
TEST_F(Texts, HanTextsTakeTheFaceOfTheLanguageOnShow) {
  open(640, 360);
  // 次 and 化 are written differently in China, Taiwan, Japan and Korea (the strokes of 冫 and 匕).
  const char* line = "次化";
  struct Case {
    const char* locale;
    const char* family;
  };
  const Case cases[] = {{"zh_CN", "Noto Sans CJK SC"},
                        {"zh_TW", "Noto Sans CJK TC"},
                        {"ja_JP", "Noto Sans CJK JP"},
                        {"ko_KR", "Noto Sans CJK KR"},
                        {"en_US", "Noto Sans CJK JP"}};
  std::vector<std::vector<uint8_t>> drawn;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    e->app().set_system_locale(c.locale);
    desktop::FontFace face = window->fonts().face_for(nullptr, line);
    TTF_Font* f = window->fonts().open_face(face, 64, line);
    ASSERT_NE(f, nullptr) << face.file;
    ASSERT_NE(TTF_FontFaceFamilyName(f), nullptr);
    EXPECT_STREQ(TTF_FontFaceFamilyName(f), c.family);
    EXPECT_TRUE(window->fonts().covers(nullptr, line));
    SDL_Surface* s = TTF_RenderUTF8_Shaded(f, line, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
      pixels.insert(pixels.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    drawn.push_back(std::move(pixels));
  }
  // Each of the four regional faces draws the line its own way; English shows the Japanese shapes.
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(drawn[i], drawn[j]) << cases[i].locale << " and " << cases[j].locale;
  EXPECT_EQ(drawn[4], drawn[2]);
}

}  // namespace
