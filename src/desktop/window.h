// The game's window on SDL2 with an OpenGL context (desktop 3.3 core, else OpenGL ES 2), or the same drawing
// on SDL's off-screen driver (EGL) for screenshots without a display. It feeds keys, the mouse and touches to the
// engine's input, keeps the engine's screen size in step with the window, and draws the engine's draw list.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/fonts.h"
#include "desktop/gl.h"
#include "desktop/renderer.h"
#include "engine/input.h"
#include "engine/render/draw_list.h"

namespace cadence {
class Engine;
class Log;
}

namespace cadence::desktop {

struct WindowOptions {
  int width = 1280, height = 720;
  bool offscreen = false;   // SDL's off-screen driver: nothing on screen, the same GL path
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Cadence";
  // The window's icon (a PNG); none set, or one that does not load (logged), leaves the desktop's own.
  std::filesystem::path icon;
  // The smallest the player may drag the window to: below it the menus' letters grow too small to read.
  int min_width = 800, min_height = 450;
};

// The icon the game's content ships for its window.
std::filesystem::path content_icon(const std::filesystem::path& content_dir);

// The engine key an SDL key stands for; nothing for keys the game does not know.
std::optional<Key> key_from_sdl(SDL_Keycode key);

class Window;

// Makes losing the window's focus click the user-interface element at `path` (a stage's pause button) while the
// game's clock runs, the way a phone pauses a game that goes to the background; a paused game is left alone.
void pause_on_focus_loss(Window& window, Engine& engine, std::string path);

class Window {
 public:
  // Opens the window and its context; null with `error` saying why (no display, no OpenGL). An icon that does
  // not load is told to `log` (may be null) and the window opens without it.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error, Log* log = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands the window's events to `engine` (input, screen size, focus); false once the player closes the window.
  bool pump(Engine& engine);
  // Feeds one event, as pump does (tests feed made-up events through it).
  bool handle(Engine& engine, const SDL_Event& event);
  // Draws the frame and shows it.
  void present(const DrawList& list);
  // Draws the frame into the off-screen picture only (screenshots, benchmarks).
  void render(const DrawList& list);
  // The picture last drawn by render() as a PNG file; false with `error` if it cannot be written. (After
  // present() the picture belongs to the window.)
  bool save_png(const std::filesystem::path& file, std::string* error);
  // Waits until OpenGL has finished every command given so far (benchmarks time whole frames with it).
  void finish();
  // The picture last drawn by render() as RGB rows, top row first.
  std::vector<uint8_t> pixels(int& width, int& height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool vsync() const { return vsync_; }
  bool fullscreen() const;
  void toggle_fullscreen();
  // Which OpenGL the window runs ("OpenGL 3.3 core" or "OpenGL ES 2"), and the driver's own description.
  const std::string& gl_description() const { return gl_description_; }
  FontLibrary& fonts() { return *fonts_; }
  SDL_Window* sdl_window() const { return window_; }

  // Called when the window gains (true) or loses (false) the keyboard focus.
  std::function<void(bool focused)> on_focus;

 private:
  Window() = default;
  void refit(Engine& engine);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  Gl gl_;
  std::shared_ptr<FontLibrary> fonts_;
  std::unique_ptr<Renderer> renderer_;
  int width_ = 0, height_ = 0;
  bool vsync_ = false;
  std::string gl_description_;
};

}  // namespace cadence::desktop
