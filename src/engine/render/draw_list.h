// What one frame shows, as the engine sees it: the camera passes with their world sprites, then the root canvases
// with their quads and text runs, then the image filters. Built after the frame's tweens; the desktop front-end
// turns it into pixels, and headless tests read it to check what a player would see. Everything is in screen
// pixels from the lower-left corner, y up (the desktop flips to its own top-down rows in one place).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/rect.h"
#include "engine/render/camera.h"
#include "engine/render/matrix.h"
#include "engine/resources.h"

namespace cadence {

class GameObject;
struct Font;

// A textured or flat four-cornered shape.
struct DrawQuad {
  // Screen positions of the corners: lower left, lower right, upper right, upper left of the picture.
  Vec2 corners[4];
  // Where each corner samples the sprite, as fractions of the sprite's own rectangle (0..1, y up).
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color color;
  // Null draws a flat shape of the colour; a sprite without an image does the same with its colour mixed in.
  const Sprite* sprite = nullptr;
  std::optional<Rect> clip;
  const GameObject* source = nullptr;  // the object it belongs to, for tests and tools
};

// One line of text, drawn left to right from its line box's upper-left corner.
struct TextRun {
  std::string text;
  const Font* font = nullptr;  // null: the default font for the text's script
  float size = 14;             // the font size in screen pixels
  Vec2 top_left;               // screen pixels
  float width = 0;             // as the text measurer gave it, in screen pixels
  float line_height = 0;
  Color color;
  // Rich text: a line in several styles comes as one run per styled piece, side by side.
  bool bold = false;
  bool italic = false;
  std::optional<Rect> clip;
  const GameObject* source = nullptr;
};

struct DrawItem {
  enum class Kind : uint8_t { Quad, Text };
  Kind kind;
  uint32_t index;  // into DrawList::quads or DrawList::texts
};

// One camera's picture: where it goes, how it is cleared, and the world sprites it shows, in order.
struct CameraPass {
  const Camera* camera = nullptr;
  Rect viewport;  // screen pixels
  bool clear_screen_first = false;
  Color screen_clear_color;
  CameraClear clear = CameraClear::SolidColor;
  Color background;
  Mat4 view, projection;
  uint32_t first_quad = 0, quad_count = 0;  // its sprites in DrawList::quads
};

// One root canvas, drawn over the whole screen.
struct CanvasLayer {
  int sort_order = 0;
  float scale = 1;  // screen pixels per canvas unit
  uint32_t first_item = 0, item_count = 0;  // in DrawList::items
};

struct DrawList {
  int screen_width = 0, screen_height = 0;
  std::vector<CameraPass> passes;
  std::vector<CanvasLayer> canvases;
  std::vector<DrawQuad> quads;
  std::vector<TextRun> texts;
  std::vector<DrawItem> items;
  // The filters the finished picture goes through, in order (the cameras' filters, lowest camera first).
  std::vector<std::shared_ptr<Material>> filters;

  void clear();
};

// Builds the running engine's current frame into `out`, reusing its storage.
void build_draw_list(DrawList& out);

}  // namespace cadence
