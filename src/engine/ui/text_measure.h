// How wide a piece of text is and how far apart its lines are. Headless, the engine measures with each font's
// described metrics; the desktop front-end installs one that reads real glyph advances from the font files, so
// line breaks and best fit match what is drawn.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace cadence {

struct Font;

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The width of `text` (one line) set in `font` (null: the default font) at `size`, in the units of the size.
  virtual float width(const Font* font, int size, std::string_view text) const;
  // The same for a run set bold and/or italic (rich text); the described metrics have one width for every style.
  virtual float styled_width(const Font* font, int size, std::string_view text, bool bold, bool italic) const;
  // The distance between two lines' baselines at `size`.
  virtual float line_height(const Font* font, int size) const;
  // Where a word written without spaces may be broken across lines (Thai), as byte offsets into `word` strictly
  // inside it; the default gives the places between Chinese, Japanese and Korean characters.
  virtual void break_points(std::string_view word, std::vector<size_t>& out) const;
};

// The measurer texts use now.
const TextMeasurer& text_measurer();
// Installs a measurer; null puts the described metrics back.
void set_text_measurer(std::shared_ptr<const TextMeasurer> measurer);

}  // namespace cadence
