#include "engine/ui/text_measure.h"

#include "engine/ui/font_fallback.h"
#include "engine/ui/text.h"
#include "formats/utf8.h"

namespace cadence {

namespace {
const Font& described(const Font* font) {
  static const Font fallback;
  return font ? *font : fallback;
}
std::shared_ptr<const TextMeasurer>& installed() {
  static std::shared_ptr<const TextMeasurer> m = std::make_shared<TextMeasurer>();
  return m;
}
}  // namespace

float TextMeasurer::width(const Font* font, int size, std::string_view text) const {
  // Chinese, Japanese and Korean characters are a full em wide, as the fonts draw them.
  const Font& f = described(font);
  return text_width_em(text, f.advance, f.wide_advance) * static_cast<float>(size);
}

float TextMeasurer::styled_width(const Font* font, int size, std::string_view text, bool, bool) const {
  return width(font, size, text);
}

float TextMeasurer::line_height(const Font* font, int size) const {
  return described(font).line_height * static_cast<float>(size);
}

void TextMeasurer::break_points(std::string_view word, std::vector<size_t>& out) const {
  out.clear();
  wide_break_points(word, out);  // ideographic text is written without spaces: it breaks between characters
}

const TextMeasurer& text_measurer() { return *installed(); }

void set_text_measurer(std::shared_ptr<const TextMeasurer> measurer) {
  installed() = measurer ? std::move(measurer) : std::make_shared<TextMeasurer>();
}

}  // namespace cadence
