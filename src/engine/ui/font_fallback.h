// Scripts and font fallback: which writing system a character belongs to, which characters are drawn a full
// em wide and may break a line between them (Chinese, Japanese, Korean), and the chains of font files, given as
// data, that a font falls back along so no script of the game's fifteen languages loses its glyphs.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/text_table.h"

namespace cadence {

// The writing systems a fallback chain covers. Han includes the Japanese kana.
enum class Script { Latin, Hangul, Han, Thai };

Script script_of(char32_t c);
// Drawn a full em wide: Hangul, Han, kana, CJK punctuation and the full-width forms.
bool is_wide(char32_t c);
// Byte offsets strictly inside `word` where a line may break although there is no space: before and after each
// wide character (ideographic text is written without spaces). Offsets inside rich-text tags are never given.
void wide_break_points(std::string_view word, std::vector<size_t>& out);
// The width of plain text in ems: `advance` per character, `wide_advance` per wide one.
float text_width_em(std::string_view text, float advance, float wide_advance);

// The language the game's texts are shown in now: the one the player chose, else the device's. Chinese (simplified
// and traditional), Japanese and Korean write many Han characters differently, so the font chains pick a regional
// face by it.
formats::SystemLanguage text_language();
// The device's language, from the application's locale; read again only when the locale changes, since the fonts
// ask for every text they measure.
formats::SystemLanguage device_language();

// A font's fallback chain: links tried in order, each covering some scripts with the first of its font files
// that exists. Read from content/fonts.json; the desktop front-end draws with the chosen files.
class FontChains {
 public:
  struct Link {
    std::vector<Script> covers;
    std::vector<std::string> files;  // candidates, first existing wins (Debian's font packages put them there)
    // The text languages the link serves (the Chinese faces for Chinese); empty: every language.
    std::vector<formats::SystemLanguage> languages;
  };
  // {"Default": [{"covers": ["Latin"], "files": [...]}, {"covers": ["Han"], "languages": ["ChineseSimplified"],
  // "files": [...]}, ...], "<font name>": [...]}, languages named as the text table's columns. False, with `error`
  // naming the chain and field, on a malformed description.
  bool load(const nlohmann::json& description, std::string& error);
  // The file that draws `c` for the font `name` (its own chain, else "Default") in a text of `language`: the first
  // link covering the character's script that serves the language; empty when none exists.
  std::string file_for(std::string_view name, char32_t c, const std::function<bool(const std::string&)>& exists,
                       formats::SystemLanguage language = formats::SystemLanguage::Unknown) const;
  const std::vector<Link>* chain(std::string_view name) const;

 private:
  std::map<std::string, std::vector<Link>, std::less<>> chains_;
};

}  // namespace cadence
