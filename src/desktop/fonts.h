// The font files texts are set in and the open SDL2_ttf faces: a text's own font when its file exists, else the
// machine's font for the text's script, found through fontconfig (Noto for Latin, Cyrillic and CJK, a Thai face
// for Thai). Shaping goes through SDL2_ttf's HarfBuzz with the script set per text. It is also the text measurer
// the engine lays texts out with once a window is up, so breaks and best fit follow the real glyph advances.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/ui/text_measure.h"

typedef struct _TTF_Font TTF_Font;
typedef struct _ThBrk ThBrk;

namespace cadence::desktop {

// The writing system a text needs, by its first letters outside the common ones.
enum class Script { Latin, Cyrillic, Greek, Hangul, Japanese, Han, Thai };
Script script_of(std::string_view utf8);

// Where a face lives: a file and, for collections (.ttc), which face in it.
struct FontFace {
  std::string file;
  int index = 0;
  friend bool operator<(const FontFace& a, const FontFace& b) { return std::tie(a.file, a.index) < std::tie(b.file, b.index); }
};

class FontLibrary : public TextMeasurer {
 public:
  // Needs TTF_Init to have run (the window does it).
  FontLibrary();
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The face a text is drawn with: the font's own file when it has one that opens, else the system's for the script.
  FontFace face_for(const Font* font, std::string_view text);
  // The open face at a pixel size, set up for the text's script; null (logged once) if no font can be opened.
  TTF_Font* open(const Font* font, std::string_view text, int pixel_size);
  // Whether every character of `text` has a glyph in the face it is drawn with (no missing-glyph boxes).
  bool covers(const Font* font, std::string_view text);

  float width(const Font* font, int size, std::string_view text) const override;
  float line_height(const Font* font, int size) const override;
  // Thai words, from libthai's dictionary; other scripts break at spaces only.
  void break_points(std::string_view word, std::vector<size_t>& out) const override;

 private:
  FontFace system_face(Script script);
  std::map<Script, FontFace> by_script_;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
  std::map<std::string, bool> file_ok_;
  ThBrk* thai_ = nullptr;  // libthai's word breaker
};

}  // namespace cadence::desktop
