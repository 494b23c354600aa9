// Draws the engine's draw list with OpenGL: the frame goes into an off-screen picture (camera passes, then the
// canvases), through the image filters ("Custom/Grayscale" is a per-pixel shader), and onto the window. Sprite
// images are read with SDL2_image, texts are set with SDL2_ttf; both are kept as textures while they are used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "desktop/fonts.h"
#include "desktop/gl.h"
#include "engine/render/draw_list.h"

namespace cadence::desktop {

class Renderer {
 public:
  Renderer(Gl& gl, FontLibrary& fonts) : gl_(gl), fonts_(fonts) {}
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders; false with the reason when the context cannot run them.
  bool init(std::string* error);
  // Draws a frame of `width` × `height` pixels, filters applied: into the off-screen picture, or with
  // `to_window` straight into the window's frame buffer when no filter changes the picture (one full-screen
  // pass less).
  void draw(const DrawList& list, int width, int height, bool to_window = false);
  // Copies the finished picture to the window's own frame buffer (before the swap), unless it is there already.
  void present(int window_width, int window_height);
  // The finished picture as RGB bytes, rows from the top down (as images are stored).
  std::vector<uint8_t> read_rgb(int& width, int& height);

  // Textures held for texts and images, for tests of the cache.
  size_t text_textures() const { return texts_.size(); }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    uint64_t used = 0;  // frame last drawn in
  };
  struct Target {
    GLuint fbo = 0, texture = 0;
  };

  GLuint compile(const char* vertex, const char* fragment, std::string* error);
  void ensure_targets(int width, int height);
  void set_scissor(const std::optional<Rect>& clip);
  void push_quad(const Vec2 corners[4], const Vec2 uv[4], Color color, GLuint texture, const std::optional<Rect>& clip);
  void flush();
  void quad(const DrawQuad& q, const std::optional<Rect>& extra_clip);
  void text(const TextRun& t);
  const Texture* image(const std::string& file);
  const Texture* text_texture(const FontFace& face, int px, std::string_view text);
  // A texture from RGBA rows (null: uninitialised); smooth filters linearly, mipmapped also builds its mipmaps.
  GLuint upload(void* rgba, int width, int height, bool smooth, bool mipmapped = false);
  void fullscreen(GLuint program, GLuint source, Target* into, int width, int height);
  void drop_unused_texts();

  Gl& gl_;
  FontLibrary& fonts_;
  GLuint sprite_program_ = 0, gray_program_ = 0, copy_program_ = 0;
  GLint sprite_screen_ = -1, gray_screen_ = -1, copy_screen_ = -1, gray_amount_ = -1;
  GLuint vbo_ = 0, vao_ = 0, white_ = 0;
  Target targets_[2];
  int target_w_ = 0, target_h_ = 0;
  int finished_ = 0;  // which target holds the finished picture; -1: the window's frame buffer
  int frame_w_ = 0, frame_h_ = 0;
  std::vector<Vertex> batch_;
  GLuint batch_texture_ = 0;
  std::optional<Rect> batch_clip_;
  uint64_t frame_ = 0;
  std::map<std::string, Texture> images_;
  std::set<std::string> failed_images_, unknown_filters_;
  std::map<std::tuple<std::string, int, int, int, std::string>, Texture> texts_;  // face, style, size, text
};

}  // namespace cadence::desktop
