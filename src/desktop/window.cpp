/*
 * Owns an SDL window with its OpenGL context and connects both to the engine. Window::open()
 * builds the parts in order: SDL, window and context, GL functions, fonts, renderer. In each frame
 * pump() passes waiting events through handle() into the engine's input, and present() draws the
 * list and swaps buffers; render() draws off-screen instead, for pixels() and save_png(). width_
 * and height_ hold the drawable size in pixels, which the renderer, the engine's screen size and
 * the pointer conversion share.
 */
#include "desktop/window.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "desktop/screen_space.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text_measure.h"

namespace cadence::desktop {

// Letters, digits and function keys are mapped by their distance from the first of the range, so
// SDLK_c becomes Key::A + 2. This needs the Key values to be consecutive within each range. Keys
// without a counterpart give nullopt, and handle() ignores them.
std::optional<Key> key_from_sdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return std::nullopt;
  }
}

// Replaces the window's focus callback with one that clicks the object at path when focus is lost.
// It does nothing while time is already stopped or the object is missing or inactive. The engine
// is captured by reference, so it must outlive the callback.
void pause_on_focus_loss(Window& window, Engine& engine, std::string path) {
  window.on_focus = [&engine, path = std::move(path)](bool focused) {
    if (focused || engine.time().time_scale() == 0) return;
    GameObject* button = engine.find(path);
    if (button && button->active_in_hierarchy()) engine.input().click_object(path);
  };
}

namespace {
// SDL, its image and font libraries start once per process and stay up: tests open several windows in turn.
bool start_sdl(bool offscreen, std::string* error) {
  static bool started = false;
  static bool started_offscreen = false;
  if (started) {
    if (started_offscreen != offscreen) {
      // SDL picks its video driver when the subsystem starts, so changing between off-screen and
      // on-screen takes a restart of video.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      started = false;
    }
  }
  if (started) return true;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, offscreen ? "offscreen" : "");
  // A touch already arrives as a mouse press; a mouse press must not come back again as a touch.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display (") + SDL_GetError() + ")";
    return false;
  }
  // The font library stays up through a video restart, so it is started only if it is not running
  // yet.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("fonts cannot start: ") + TTF_GetError();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  // Set after the steps above have succeeded, so a failed start is tried again on the next call.
  started = true;
  started_offscreen = offscreen;
  return true;
}
}  // namespace

std::filesystem::path content_icon(const std::filesystem::path& content_dir) {
  return content_dir / "resources" / "App" / "Icon.png";
}

namespace {
// A missing icon costs a warning at most, and the window opens anyway. The surface can be freed at
// once because SDL keeps its own copy.
void set_icon(SDL_Window* window, const std::filesystem::path& file, Log* log) {
  SDL_Surface* icon = IMG_Load(file.string().c_str());
  if (!icon) {
    if (log) log->warning("the window's icon " + file.string() + " does not load: " + IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
}  // namespace

// Returns null with the reason in error when SDL, the context or the renderer fails. The
// half-built window is held by w, so an early return cleans up through the destructor.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error, Log* log) {
  if (!start_sdl(options.offscreen, error)) return nullptr;
  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | (options.offscreen ? 0 : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (options.fullscreen && !options.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Desktop OpenGL 3.3 core first; OpenGL ES 2 where that is all the driver offers.
  struct Attempt {
    int profile, major, minor;
    bool es;
    const char* name;
  };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "OpenGL 3.3 core"},
                              {SDL_GL_CONTEXT_PROFILE_ES, 2, 0, true, "OpenGL ES 2"}};
  std::string why;
  // The GL attributes must be set before the window is created, so each attempt makes a new window
  // and destroys it on failure. why keeps the reason of the latest failure.
  for (const Attempt& a : attempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
      why = SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      std::string load_error;
      // A context whose functions cannot be loaded counts as a failed attempt too, and the loop
      // goes on to the next profile.
      if (w->gl_.load(a.es, &load_error)) {
        w->gl_description_ = std::string(a.name) + " (" + reinterpret_cast<const char*>(w->gl_.GetString(GL_VERSION)) +
                             ", " + reinterpret_cast<const char*>(w->gl_.GetString(GL_RENDERER)) + ")";
        break;
      }
      why = load_error;
      SDL_GL_DeleteContext(w->context_);
      w->context_ = nullptr;
    } else {
      why = SDL_GetError();
    }
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    if (error) *error = "no OpenGL context: " + why;
    return nullptr;
  }
  if (!options.icon.empty()) set_icon(w->window_, options.icon, log);
  if (!options.offscreen) SDL_SetWindowMinimumSize(w->window_, options.min_width, options.min_height);
  // SDL returns 0 when the driver accepts the interval, so vsync_ records what is in effect rather
  // than what was asked for.
  w->vsync_ = !options.offscreen && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  // The renderer and the text measurer share this library, so text is laid out with the same fonts
  // it is drawn with.
  w->fonts_ = std::make_shared<FontLibrary>();
  w->renderer_ = std::make_unique<Renderer>(w->gl_, *w->fonts_);
  if (!w->renderer_->init(error)) return nullptr;
  SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
  // A drawable size that is not positive falls back to the requested one, so the first frame has a
  // usable size.
  if (w->width_ <= 0 || w->height_ <= 0) w->width_ = options.width, w->height_ = options.height;
  set_text_measurer(w->fonts_);
  return w;
}

// The order matters: the measurer is detached first, the renderer goes before the fonts it refers
// to, and its textures are deleted while the context still exists. The context goes before its
// window.
Window::~Window() {
  set_text_measurer(nullptr);
  renderer_.reset();
  fonts_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

// The desktop flag includes SDL's plain fullscreen bit, so this is true for either kind of
// fullscreen.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::toggle_fullscreen() { SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

// Takes over the new drawable size and passes it to the engine; the renderer follows on the next
// draw, which resizes its targets.
void Window::refit(Engine& engine) {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  // The canvases scale from the screen size and the cameras' viewports follow it, both read each frame.
  engine.app().screen_width = width_;
  engine.app().screen_height = height_;
}

// Returns false for a quit request and true for everything else, including events it ignores.
bool Window::handle(Engine& engine, const SDL_Event& e) {
  Input& in = engine.input();
  // Window positions to drawable pixels (they differ on high-density screens), then to engine space.
  auto to_screen = [&](int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // With a window of 800×600 and a drawable of 1600×1200, the event position (100, 50) becomes
    // (200, 100) in pixels and (200, 1100) in engine space.
    float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1;
    float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1;
    return sdl_to_engine(static_cast<float>(x) * sx, static_cast<float>(y) * sy, height_);
  };
  switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_KEYDOWN: {
      // SDL repeats the key-down event while a key is held; the engine gets just the first.
      if (e.key.repeat) break;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // F11 and Alt+Enter are used up here, so the game does not see them as key presses.
      if (e.key.keysym.sym == SDLK_F11 || (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))) {
        toggle_fullscreen();
        break;
      }
      if (auto k = key_from_sdl(e.key.keysym.sym)) in.press(*k);
      break;
    }
    case SDL_KEYUP:
      if (auto k = key_from_sdl(e.key.keysym.sym)) in.release(*k);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The right and middle buttons reach the game (the tutorial's attack) but never click the interface.
      const Uint8 b = e.button.button;
      // Further buttons, such as those on the side of a mouse, are dropped because PointerButton
      // is chosen from these three.
      if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE) break;
      const PointerButton button = b == SDL_BUTTON_LEFT    ? PointerButton::Primary
                                   : b == SDL_BUTTON_RIGHT ? PointerButton::Secondary
                                                           : PointerButton::Middle;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        in.pointer_press(to_screen(e.button.x, e.button.y), button);
      else
        in.pointer_release(to_screen(e.button.x, e.button.y), button);
      break;
    }
    case SDL_MOUSEMOTION: in.pointer_move(to_screen(e.motion.x, e.motion.y)); break;
    case SDL_TEXTINPUT:
      if (auto* es = EventSystem::current()) es->type_text(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: refit(engine); break;
        case SDL_WINDOWEVENT_LEAVE: in.pointer_leave(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key releases that happen while another window has the focus do not arrive here, so
          // held keys would otherwise stay down. They are let go before the callback runs.
          in.release_all();
          if (on_focus) on_focus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (on_focus) on_focus(true);
          break;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

bool Window::pump(Engine& engine) {
  // open() sets the window's size without telling the engine, so this brings the two together on
  // the first call, and again whenever they differ.
  if (engine.app().screen_width != width_ || engine.app().screen_height != height_) refit(engine);
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e))
    if (!handle(engine, e)) open = false;
  return open;
}

// Leaves the picture off-screen and does not swap. The context is made current first because
// another window may have been used in between.
void Window::render(const DrawList& list) {
  SDL_GL_MakeCurrent(window_, context_);
  renderer_->draw(list, width_, height_);
}

void Window::present(const DrawList& list) {
  SDL_GL_MakeCurrent(window_, context_);
  // With no filter at work this already draws into the window's frame buffer, and the copy below
  // does nothing. The swap must come last, when the picture is complete.
  renderer_->draw(list, width_, height_, true);
  renderer_->present(width_, height_);
  SDL_GL_SwapWindow(window_);
}

// Blocks until the GPU has carried out the commands issued so far.
void Window::finish() { gl_.Finish(); }

std::vector<uint8_t> Window::pixels(int& width, int& height) {
  SDL_GL_MakeCurrent(window_, context_);
  return renderer_->read_rgb(width, height);
}

bool Window::save_png(const std::filesystem::path& file, std::string* error) {
  int w = 0, h = 0;
  auto rgb = pixels(w, h);
  // The surface borrows the bytes of rgb instead of copying them, so rgb must live until the
  // surface is freed. Rows are packed: a width of 10 gives a pitch of 30 bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Written beside the target and renamed over it, so a reader never sees half a picture.
  std::filesystem::path part = file;
  // The suffix is appended, so shot.png is first written as shot.png.part in the same directory,
  // where a rename need not copy data.
  part += ".part";
  bool ok = IMG_SavePNG(s, part.string().c_str()) == 0;
  SDL_FreeSurface(s);
  std::error_code ec;
  if (ok) std::filesystem::rename(part, file, ec);
  if (!ok || ec) {
    // The message is built before the partial file is removed, since remove() overwrites ec.
    if (error) *error = "cannot write " + file.string() + ": " + (ok ? ec.message() : std::string(IMG_GetError()));
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace cadence::desktop
