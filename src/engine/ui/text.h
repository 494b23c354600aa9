// A text element and the fonts it is set in. Line breaks, best fit and layouts measure through the installed
// text measurer (engine/ui/text_measure.h): the fonts' described metrics headless, real glyphs on the desktop.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace cadence {

// A font resource: "Fonts/<name>" as a description (.font.json: advance, line_height, file) or a font file
// (.ttf, .otf) measured with the usual metrics. The resource's name is the font's name.
struct Font {
  static constexpr const char* kind = "font";
  static std::vector<std::string> extensions() { return {".font.json", ".ttf", ".otf"}; }
  static std::shared_ptr<Font> from_file(const std::filesystem::path& file, std::string& error);
  float advance = 0.5f;       // average character width, in font sizes
  float wide_advance = 1.0f;  // width of a Chinese, Japanese or Korean character, in font sizes
  float line_height = 1.15f;  // distance between lines, in font sizes
  std::string file;           // the font file the front-end draws with
  std::string name;           // the file's name without its ending: the font chain it falls back along
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  static void reflect(Reflect<Text>& r);

  std::string text;
  Resource<Font> font;
  int font_size = 14;
  // Shrink to fit: the largest size from min_size to max_size at which the text fits the rectangle.
  bool best_fit = false;
  int min_size = 10;
  int max_size = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float line_spacing = 1;
  // Break lines at spaces to stay inside the rectangle's width.
  bool wrap = true;

  // The size the text is drawn at (font_size, or the best fit).
  int shown_font_size() const;
  // The lines the text breaks into at `size` inside `width` (no limit when wrapping is off).
  std::vector<std::string> lines(int size, float width) const;
  // The size the text asks a layout for at its font size: its widest line unbroken, and its height when broken
  // at the rectangle's current width.
  float preferred_width() const;
  float preferred_height() const;
  // The width of one line at `size`, and the distance from one line to the next (line spacing included).
  float measure(int size, std::string_view line) const;
  // The width of `line` in the rich-text styles open before it (a tag left open earlier), each styled piece
  // measured bold or italic as it is drawn (size tags count at `size`); `styles` comes out with the line's own
  // tags applied.
  float measure(int size, std::string_view line, rich_text::StyleStack& styles) const;
  float line_advance(int size) const;
  // The font to measure and draw with; null for the default font.
  const Font* font_or_default() const;

 private:
  bool fits(int size, Vec2 box) const;
};

}  // namespace cadence
