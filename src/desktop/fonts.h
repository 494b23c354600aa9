// The font faces texts are set in and the open SDL2_ttf faces: a text's own font when its file exists, else the
// face its font's chain in content/fonts.json names for the text's script and the language on show (a file, or a
// family fontconfig finds; the "Default" chain for fonts without one). Bold and italic runs take the family's bold
// or italic face, found through fontconfig, else SDL2_ttf's synthetic style. Shaping goes through SDL2_ttf's
// HarfBuzz with the script set per text. It is also the text measurer the engine lays texts out with once a window
// is up, so breaks and best fit follow the real glyphs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/ui/font_fallback.h"
#include "engine/ui/text_measure.h"

typedef struct _TTF_Font TTF_Font;
typedef struct _ThBrk ThBrk;

namespace cadence::desktop {

// The writing system a text needs, by its first letters outside the common ones.
enum class Script { Latin, Cyrillic, Greek, Hangul, Japanese, Han, Thai };
Script script_of(std::string_view utf8);

// Where a face lives: a file and, for collections (.ttc), which face in it; and the SDL2_ttf style bits
// (TTF_STYLE_BOLD, TTF_STYLE_ITALIC) drawn synthetically because the family has no such face.
struct FontFace {
  std::string file;
  int index = 0;
  int synthetic = 0;
  friend bool operator<(const FontFace& a, const FontFace& b) {
    return std::tie(a.file, a.index, a.synthetic) < std::tie(b.file, b.index, b.synthetic);
  }
};

class FontLibrary : public TextMeasurer {
 public:
  // Needs TTF_Init to have run (the window does it). Reads the font chains from the running engine's content.
  FontLibrary();
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Draws with these chains from now on (the content's are read when the library starts).
  void use_chains(FontChains chains);

  // The face a text is drawn with: the font's own file when it has one that opens, else its chain's for the
  // text's script; bold and/or italic as asked. An empty file when no face is installed (logged once).
  FontFace face_for(const Font* font, std::string_view text, bool bold = false, bool italic = false);
  // The open face at a pixel size, set up for the text's script; null (logged once) if no font can be opened.
  TTF_Font* open(const Font* font, std::string_view text, int pixel_size, bool bold = false, bool italic = false);
  // A run cut where its face changes: a chain's face draws what it has, and a character it lacks (digits in a Thai
  // line) goes to the chain's face for that character's script. A font's own file draws the whole run.
  struct Piece {
    std::string_view text;
    FontFace face;
  };
  std::vector<Piece> pieces(const Font* font, std::string_view text, bool bold, bool italic);
  // A face open at a pixel size, set up for the script of `text`.
  TTF_Font* open_face(const FontFace& face, int pixel_size, std::string_view text);
  // Whether every character of `text` has a glyph in the face it is drawn with (no missing-glyph boxes).
  bool covers(const Font* font, std::string_view text);

  float width(const Font* font, int size, std::string_view text) const override;
  float styled_width(const Font* font, int size, std::string_view text, bool bold, bool italic) const override;
  float line_height(const Font* font, int size) const override;
  // Thai words, from libthai's dictionary; other scripts break at spaces only.
  void break_points(std::string_view word, std::vector<size_t>& out) const override;

 private:
  // The face a chain entry names: a font file (a path), or a family fontconfig has; nothing when not installed.
  std::optional<FontFace> installed(const std::string& entry);
  FontFace chain_face(const std::string& chain, cadence::Script script);
  FontFace styled(const FontFace& regular, bool bold, bool italic);

  FontChains chains_;
  std::map<std::tuple<std::string, cadence::Script, formats::SystemLanguage>, FontFace> by_chain_;
  std::map<std::tuple<std::string, int, bool, bool>, FontFace> styled_;
  std::map<std::tuple<std::string, int, int, int>, TTF_Font*> open_;
  std::map<std::string, std::optional<FontFace>> named_;
  std::map<std::string, bool> file_ok_;
  std::set<std::string> missing_said_;  // chain files already logged as missing
  ThBrk* thai_ = nullptr;  // libthai's word breaker
};

}  // namespace cadence::desktop
