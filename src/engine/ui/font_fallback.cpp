/*
 * Sorts characters into scripts and uses the result twice: to measure and break lines of wide
 * text, and to pick a font file. A font description is parsed into chains by load, which must
 * succeed before file_for can return a path. For one character, file_for takes the named chain,
 * skips links that lack its script or the text's language, and asks the caller's exists test about
 * each candidate path. The language helpers supply that language from the player's choice or the
 * device locale, and answer English while no engine exists.
 */
#include "engine/ui/font_fallback.h"

#include "engine/engine.h"
#include "engine/ui/rich_text.h"
#include "formats/utf8.h"

namespace cadence {

Script script_of(char32_t c) {
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
      (c >= 0xAC00 && c <= 0xD7AF))
    return Script::Hangul;
  // These ranges leave a gap at 0x3130 to 0x318F, which the Hangul test above has already claimed.
  if ((c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3190 && c <= 0x31FF) ||
      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
    return Script::Han;
  if (c >= 0x0E00 && c <= 0x0E7F) return Script::Thai;
  // Whatever matched no range lands here, so digits, spaces and Cyrillic all use the links that
  // cover Latin.
  return Script::Latin;
}

bool is_wide(char32_t c) {
  Script s = script_of(c);
  // Half-width katakana and Hangul jamo of the half-width block are narrow.
  if (c >= 0xFF61 && c <= 0xFFDC) return false;
  // The narrow block has to be ruled out first, because script_of files 0xFF00 to 0xFFEF under Han
  // as a whole.
  return s == Script::Hangul || s == Script::Han;
}

void wide_break_points(std::string_view word, std::vector<size_t>& out) {
  // Offsets are appended to out without clearing it. For "ab漢c" they are 2 and 5, the bytes where
  // the three-byte wide character starts and ends.
  bool previous_wide = false;
  bool any = false;
  for (size_t i = 0; i < word.size();) {
    if (auto tag = rich_text::tag_at(word, i)) {
      i += tag->length;
      continue;
    }
    size_t n = rich_text::char_length(word, i);
    // An escape character and the one it protects form a two-byte unit that counts as narrow.
    // Other two-byte units are ordinary UTF-8 and are decoded.
    bool wide = n != 2 || word[i] != rich_text::escape_char ? is_wide(formats::utf8::decode(word, i).value) : false;
    // Testing any as well as i keeps a break from landing between leading tags and the first
    // visible character, where the line before it would be empty.
    if (any && i > 0 && (wide || previous_wide)) out.push_back(i);
    previous_wide = wide;
    any = true;
    i += n;
  }
}

float text_width_em(std::string_view text, float advance, float wide_advance) {
  float w = 0;
  for (auto c : formats::utf8::CodePoints(text)) w += is_wide(c.value) ? wide_advance : advance;
  return w;
}

formats::SystemLanguage text_language() {
  if (!Engine::exists()) return formats::SystemLanguage::English;
  // A reference to the setting is enough here, as the value is copied out on return.
  if (const auto& chosen = engine().app().chosen_language) return *chosen;
  return device_language();
}

formats::SystemLanguage device_language() {
  if (!Engine::exists()) return formats::SystemLanguage::English;
  static std::string locale;
  static formats::SystemLanguage language = formats::language_from_locale("");
  // The parsed language is kept between calls, so an unchanged locale costs one string comparison.
  if (const std::string& now = engine().app().system_locale(); now != locale) {
    locale = now;
    language = formats::language_from_locale(now);
  }
  return language;
}

namespace {
bool script_from_name(const std::string& name, Script& out) {
  static const std::map<std::string, Script> names = {
      {"Latin", Script::Latin}, {"Hangul", Script::Hangul}, {"Han", Script::Han}, {"Thai", Script::Thai}};
  auto it = names.find(name);
  // On an unknown name out stays untouched, so callers must test the result before using it. The
  // match is case-sensitive.
  if (it == names.end()) return false;
  out = it->second;
  return true;
}
}  // namespace

bool FontChains::load(const nlohmann::json& description, std::string& error) {
  if (!description.is_object()) {
    error = "a fallback description is an object of chains";
    return false;
  }
  // Chains are built aside and moved in at the end, so a malformed description leaves the chains
  // loaded earlier in place.
  std::map<std::string, std::vector<Link>, std::less<>> chains;
  for (const auto& [name, links] : description.items()) {
    if (!links.is_array()) {
      error = name + ": a chain is a list of links";
      return false;
    }
    for (size_t i = 0; i < links.size(); ++i) {
      const auto& l = links[i];
      std::string where = name + "[" + std::to_string(i) + "]";
      if (!l.is_object() || !l.contains("covers") || !l.contains("files") || !l["covers"].is_array() ||
          !l["files"].is_array()) {
        error = where + ": a link is {\"covers\": [scripts], \"files\": [font files]}";
        return false;
      }
      Link link;
      for (const auto& s : l["covers"]) {
        Script script;
        if (!s.is_string() || !script_from_name(s.get<std::string>(), script)) {
          error = where + ".covers: scripts are Latin, Hangul, Han and Thai";
          return false;
        }
        link.covers.push_back(script);
      }
      for (const auto& f : l["files"]) {
        if (!f.is_string()) {
          error = where + ".files: font files are paths";
          return false;
        }
        link.files.push_back(f.get<std::string>());
      }
      // A link without this key keeps an empty language list, which file_for reads as serving
      // every language.
      if (l.contains("languages")) {
        const auto& names = l["languages"];
        if (!names.is_array()) {
          error = where + ".languages: a list of the text table's languages";
          return false;
        }
        for (const auto& n : names) {
          auto language = n.is_string() ? formats::language_from_name(n.get<std::string>()) : std::nullopt;
          if (!language) {
            error = where + ".languages: " + n.dump() + " is not a language of the text table (Korean, English, ...)";
            return false;
          }
          link.languages.push_back(*language);
        }
      }
      // The entry is created by its first link, so a font given an empty list has no chain of its
      // own and uses "Default".
      chains[name].push_back(std::move(link));
    }
  }
  chains_ = std::move(chains);
  return true;
}

// The pointer leads into chains_ and must not be kept across a successful load. It is null when
// neither the name nor "Default" has a chain.
const std::vector<FontChains::Link>* FontChains::chain(std::string_view name) const {
  auto it = chains_.find(name);
  if (it == chains_.end()) it = chains_.find(std::string_view("Default"));
  return it == chains_.end() ? nullptr : &it->second;
}

std::string FontChains::file_for(std::string_view name, char32_t c,
                                 const std::function<bool(const std::string&)>& exists,
                                 formats::SystemLanguage language) const {
  const std::vector<Link>* links = chain(name);
  if (!links) return {};
  Script script = script_of(c);
  // A matching link with no existing file does not end the search; later links still get their
  // turn. With a Chinese-only Han link followed by an unrestricted one, Japanese text skips to the
  // second. A named chain that yields nothing does not go on to "Default".
  for (const Link& link : *links) {
    if (std::find(link.covers.begin(), link.covers.end(), script) == link.covers.end()) continue;
    if (!link.languages.empty() &&
        std::find(link.languages.begin(), link.languages.end(), language) == link.languages.end())
      continue;
    for (const std::string& f : link.files)
      if (exists(f)) return f;
  }
  return {};
}

}  // namespace cadence
