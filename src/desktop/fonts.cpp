#include "desktop/fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/ui/text.h"
#include "formats/utf8.h"

namespace cadence::desktop {

namespace {

// ISO 15924 names, as HarfBuzz takes them.
const char* script_tag(Script s) {
  switch (s) {
    case Script::Hangul: return "Hang";
    case Script::Japanese: return "Hira";
    case Script::Han: return "Hani";
    case Script::Thai: return "Thai";
    case Script::Cyrillic: return "Cyrl";
    case Script::Greek: return "Grek";
    case Script::Latin: break;
  }
  return "Latn";
}

}  // namespace

Script script_of(std::string_view s) {
  bool han = false;
  for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(s)) {
    char32_t c = cp.value;
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F))
      return Script::Hangul;
    if (c >= 0x3040 && c <= 0x30FF) return Script::Japanese;
    if (c >= 0x0E00 && c <= 0x0E7F) return Script::Thai;
    if (c >= 0x0400 && c <= 0x04FF) return Script::Cyrillic;
    if (c >= 0x0370 && c <= 0x03FF) return Script::Greek;
    if (c >= 0x4E00 && c <= 0x9FFF) han = true;  // kana or hangul later in the text decide it
  }
  return han ? Script::Han : Script::Latin;
}

namespace {
// The character that picks a text's chain link: its first one outside the Latin script, as a Korean line may
// hold Latin digits and punctuation the Korean face draws too.
char32_t deciding_character(std::string_view text) {
  for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(text))
    if (cadence::script_of(cp.value) != cadence::Script::Latin) return cp.value;
  return U'a';
}

const char* script_name(cadence::Script s) {
  switch (s) {
    case cadence::Script::Hangul: return "Hangul";
    case cadence::Script::Han: return "Han";
    case cadence::Script::Thai: return "Thai";
    case cadence::Script::Latin: break;
  }
  return "Latin";
}

std::string family_of(const FontFace& face) {
  int count = 0;
  FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(face.file.c_str()), face.index, nullptr, &count);
  if (!p) return {};
  FcChar8* family = nullptr;
  std::string out;
  if (FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch) out = reinterpret_cast<char*>(family);
  FcPatternDestroy(p);
  return out;
}

// Whether the face fontconfig matched belongs to `family` (a match may be another family's nearest face).
bool in_family(FcPattern* match, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (family == reinterpret_cast<char*>(name)) return true;
  return false;
}

// The installed face of `family` in that weight and slant, when fontconfig has one (not a near miss of another
// family or style).
std::optional<FontFace> family_face(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  std::optional<FontFace> out;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (in_family(match, family) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The face's own weight and slant, read from the file: the match reports a slant or weight fontconfig
      // would only fake (its synthetic oblique and emboldening), which SDL2_ttf would not draw.
      int count = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      if (FcPattern* own = FcFreeTypeQuery(file, index, nullptr, &count)) {
        FcPatternGetInteger(own, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(own, FC_SLANT, 0, &slant);
        bool weight_ok = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
        bool slant_ok = italic ? slant != FC_SLANT_ROMAN : slant == FC_SLANT_ROMAN;
        if (weight_ok && slant_ok) out = FontFace{reinterpret_cast<char*>(file), index, 0};
        FcPatternDestroy(own);
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return out;
}
}  // namespace

FontLibrary::FontLibrary() {
  FcInit();
  thai_ = th_brk_new(nullptr);
  if (!thai_) engine().log().warning("no Thai word list (libthai-data); Thai texts break at spaces only");
  if (!Engine::exists()) return;
  std::filesystem::path file = engine().config().content_dir / "fonts.json";
  nlohmann::json description;
  std::string error;
  FontChains chains;
  if (!read_json_file(file, description, error) || !chains.load(description, error))
    engine().log().error(file.string() + ": " + error + "; no font chains, texts are not drawn");
  else
    use_chains(std::move(chains));
}

FontLibrary::~FontLibrary() {
  if (thai_) th_brk_delete(thai_);
  for (auto& [key, f] : open_)
    if (f) TTF_CloseFont(f);
}

void FontLibrary::use_chains(FontChains chains) {
  chains_ = std::move(chains);
  by_chain_.clear();
}

std::optional<FontFace> FontLibrary::installed(const std::string& entry) {
  auto [it, fresh] = named_.try_emplace(entry);
  if (!fresh) return it->second;
  if (entry.find('/') != std::string::npos) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(entry, ec)) it->second = FontFace{entry, 0, 0};
  } else {
    it->second = family_face(entry, false, false);  // a face named by its family, as fontconfig knows it
  }
  return it->second;
}

FontFace FontLibrary::chain_face(const std::string& chain, cadence::Script script) {
  // Han characters take the face of the language on show (the Chinese, Japanese or Korean shapes of them).
  const formats::SystemLanguage language = text_language();
  auto key = std::make_tuple(chain, script, language);
  if (auto it = by_chain_.find(key); it != by_chain_.end()) return it->second;
  std::vector<std::string> missing;
  // A link names the faces that may draw it, best first: a missing one is said once, and the next one draws.
  const char32_t probe = script == cadence::Script::Hangul ? U'한'
                         : script == cadence::Script::Han  ? U'字'
                         : script == cadence::Script::Thai ? U'ก'
                                                           : U'a';
  auto here = [&](const std::string& f) {
    bool ok = installed(f).has_value();
    if (!ok) missing.push_back(f);
    return ok;
  };
  std::string entry = chains_.file_for(chain, probe, here, language);
  // A font's own chain may cover only some scripts; the others are drawn as the default chain draws them.
  if (entry.empty() && chain != "Default") entry = chains_.file_for("Default", probe, here, language);
  FontFace face = entry.empty() ? FontFace{} : *installed(entry);
  for (const std::string& f : missing)
    if (missing_said_.insert(f).second)
      engine().log().warning("font " + f + " of the font chains (fonts.json) is not installed" +
                             (face.file.empty() ? "" : "; " + std::string(script_name(script)) + " texts use " + entry));
  if (face.file.empty())
    engine().log().warning("no font of the font chain " + chain + " for " + script_name(script) +
                           " texts is installed (install fonts-noto-core, fonts-noto-cjk and fonts-thai-tlwg)");
  by_chain_[key] = face;
  return face;
}

FontFace FontLibrary::styled(const FontFace& regular, bool bold, bool italic) {
  if ((!bold && !italic) || regular.file.empty()) return regular;
  auto key = std::make_tuple(regular.file, regular.index, bold, italic);
  if (auto it = styled_.find(key); it != styled_.end()) return it->second;
  FontFace face = regular;
  face.synthetic = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  std::string family = family_of(regular);
  if (!family.empty()) {
    if (auto f = family_face(family, bold, italic)) {
      face = *f;
    } else if (bold && italic) {
      // A family with a bold face but no bold italic one slants the bold face.
      if (auto b = family_face(family, true, false)) face = {b->file, b->index, TTF_STYLE_ITALIC};
    }
  }
  styled_[key] = face;
  return face;
}

FontFace FontLibrary::face_for(const Font* font, std::string_view text, bool bold, bool italic) {
  if (font && !font->file.empty()) {
    auto [it, fresh] = file_ok_.try_emplace(font->file, false);
    if (fresh) {
      std::error_code ec;
      it->second = std::filesystem::is_regular_file(font->file, ec);
      if (!it->second) engine().log().warning("font file " + font->file + " is missing; using its font chain");
    }
    if (it->second) return styled({font->file, 0, 0}, bold, italic);
  }
  std::string chain = font && !font->name.empty() ? font->name : "Default";
  return styled(chain_face(chain, cadence::script_of(deciding_character(text))), bold, italic);
}

TTF_Font* FontLibrary::open(const Font* font, std::string_view text, int pixel_size, bool bold, bool italic) {
  return open_face(face_for(font, text, bold, italic), pixel_size, text);
}

TTF_Font* FontLibrary::open_face(const FontFace& face, int pixel_size, std::string_view text) {
  if (face.file.empty()) return nullptr;
  pixel_size = std::clamp(pixel_size, 1, 1000);
  auto key = std::make_tuple(face.file, face.index, pixel_size, face.synthetic);
  auto it = open_.find(key);
  if (it == open_.end()) {
    TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), pixel_size, face.index);
    if (!f) engine().log().warning("cannot open font " + face.file + ": " + TTF_GetError());
    else if (face.synthetic) TTF_SetFontStyle(f, face.synthetic);
    it = open_.emplace(key, f).first;
  }
  if (it->second) TTF_SetFontScriptName(it->second, script_tag(script_of(text)));
  return it->second;
}

std::vector<FontLibrary::Piece> FontLibrary::pieces(const Font* font, std::string_view text, bool bold, bool italic) {
  std::vector<Piece> out;
  FontFace first = face_for(font, text, bold, italic);
  TTF_Font* first_open = open_face(first, 16, text);
  const bool own_file = font && !font->file.empty() && first.file == font->file;
  size_t start = 0;
  FontFace current = first;
  for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(text)) {
    FontFace face = current;  // spaces and marks the face has stay with the piece they are in
    if (!own_file && first_open && cp.value != ' ' && !TTF_GlyphIsProvided32(first_open, cp.value)) {
      // The chain's face for the character's own script, when it has the glyph (digits in a Thai line).
      std::string chain = font && !font->name.empty() ? font->name : "Default";
      FontFace other = styled(chain_face(chain, cadence::script_of(cp.value)), bold, italic);
      TTF_Font* other_open = open_face(other, 16, text);
      face = other_open && TTF_GlyphIsProvided32(other_open, cp.value) ? other : first;
    } else if (cp.value != ' ') {
      face = first;
    }
    if (face.file != current.file || face.index != current.index || face.synthetic != current.synthetic) {
      if (cp.offset > start) out.push_back({text.substr(start, cp.offset - start), current});
      start = cp.offset;
      current = face;
    }
  }
  if (text.size() > start) out.push_back({text.substr(start), current});
  return out;
}

bool FontLibrary::covers(const Font* font, std::string_view text) {
  for (const Piece& piece : pieces(font, text, false, false)) {
    TTF_Font* f = open_face(piece.face, 16, piece.text);
    if (!f) return false;
    for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(piece.text)) {
      char32_t c = cp.value;
      if (c == ' ' || c == '\n') continue;
      if (!TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) return false;
    }
  }
  return true;
}

// Texts are measured at their size in pixels at a scale of one; the engine scales the result with the canvas.
float FontLibrary::width(const Font* font, int size, std::string_view text) const {
  return styled_width(font, size, text, false, false);
}

float FontLibrary::styled_width(const Font* font, int size, std::string_view text, bool bold, bool italic) const {
  if (text.empty()) return 0;
  auto* self = const_cast<FontLibrary*>(this);  // opening faces is caching, not a change anyone sees
  float total = 0;
  for (const Piece& piece : self->pieces(font, text, bold, italic)) {
    TTF_Font* f = self->open_face(piece.face, size, piece.text);
    int w = 0, h = 0;
    std::string s(piece.text);
    if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return TextMeasurer::width(font, size, text);
    total += static_cast<float>(w);
  }
  return total;
}

void FontLibrary::break_points(std::string_view word, std::vector<size_t>& out) const {
  if (!thai_ || script_of(word) != Script::Thai) {
    TextMeasurer::break_points(word, out);  // Chinese, Japanese and Korean break between characters
    return;
  }
  out.clear();
  // libthai counts in characters; keep where each one starts in the UTF-8 text.
  std::vector<thwchar_t> wide;
  std::vector<size_t> starts;
  for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(word)) {
    starts.push_back(cp.offset);
    wide.push_back(static_cast<thwchar_t>(cp.value));
  }
  wide.push_back(0);
  std::vector<int> at(wide.size());
  int n = th_brk_wc_find_breaks(thai_, wide.data(), at.data(), at.size());
  for (int k = 0; k < n; ++k)
    if (at[k] > 0 && static_cast<size_t>(at[k]) < starts.size()) out.push_back(starts[static_cast<size_t>(at[k])]);
}

float FontLibrary::line_height(const Font* font, int size) const {
  // The described line height keeps the layouts of scene data; the glyphs are drawn inside it.
  return TextMeasurer::line_height(font, size);
}

}  // namespace cadence::desktop
