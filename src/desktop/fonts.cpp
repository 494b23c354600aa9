#include "desktop/fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/engine.h"
#include "engine/ui/text.h"
#include "formats/utf8.h"

namespace cadence::desktop {

namespace {

const char* lang_of(Script s) {
  switch (s) {
    case Script::Hangul: return "ko";
    case Script::Japanese: return "ja";
    case Script::Han: return "zh-cn";
    case Script::Thai: return "th";
    case Script::Cyrillic: return "ru";
    case Script::Greek: return "el";
    case Script::Latin: break;
  }
  return "en";
}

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

FontLibrary::FontLibrary() {
  FcInit();
  thai_ = th_brk_new(nullptr);
  if (!thai_) engine().log().warning("no Thai word list (libthai-data); Thai texts break at spaces only");
}

FontLibrary::~FontLibrary() {
  if (thai_) th_brk_delete(thai_);
  for (auto& [key, f] : open_)
    if (f) TTF_CloseFont(f);
}

FontFace FontLibrary::system_face(Script script) {
  if (auto it = by_script_.find(script); it != by_script_.end()) return it->second;
  FontFace face;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang_of(script)));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) face.file = reinterpret_cast<char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  if (face.file.empty())
    engine().log().warning(std::string("no font found for the script ") + script_tag(script) +
                           " (install fonts-noto-core, fonts-noto-cjk and fonts-thai-tlwg)");
  by_script_[script] = face;
  return face;
}

FontFace FontLibrary::face_for(const Font* font, std::string_view text) {
  if (font && !font->file.empty()) {
    auto [it, fresh] = file_ok_.try_emplace(font->file, false);
    if (fresh) {
      std::error_code ec;
      it->second = std::filesystem::is_regular_file(font->file, ec);
      if (!it->second) engine().log().warning("font file " + font->file + " is missing; using the system font");
    }
    if (it->second) return {font->file, 0};
  }
  return system_face(script_of(text));
}

TTF_Font* FontLibrary::open(const Font* font, std::string_view text, int pixel_size) {
  FontFace face = face_for(font, text);
  if (face.file.empty()) return nullptr;
  pixel_size = std::clamp(pixel_size, 1, 1000);
  auto key = std::make_tuple(face.file, face.index, pixel_size);
  auto it = open_.find(key);
  if (it == open_.end()) {
    TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), pixel_size, face.index);
    if (!f) engine().log().warning("cannot open font " + face.file + ": " + TTF_GetError());
    it = open_.emplace(key, f).first;
  }
  if (it->second) TTF_SetFontScriptName(it->second, script_tag(script_of(text)));
  return it->second;
}

bool FontLibrary::covers(const Font* font, std::string_view text) {
  TTF_Font* f = open(font, text, 16);
  if (!f) return false;
  for (formats::utf8::CodePoint cp : formats::utf8::CodePoints(text)) {
    char32_t c = cp.value;
    if (c == ' ' || c == '\n') continue;
    if (!TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) return false;
  }
  return true;
}

// Texts are measured at their size in pixels at a scale of one; the engine scales the result with the canvas.
float FontLibrary::width(const Font* font, int size, std::string_view text) const {
  if (text.empty()) return 0;
  auto* self = const_cast<FontLibrary*>(this);  // opening faces is caching, not a change anyone sees
  TTF_Font* f = self->open(font, text, size);
  int w = 0, h = 0;
  std::string s(text);
  if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return TextMeasurer::width(font, size, text);
  return static_cast<float>(w);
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
