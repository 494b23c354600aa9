// The real window under Xvfb (a server of its own for the fixture, 2400×1080): it opens on X11 with OpenGL,
// reports its size to the engine, re-fits the canvas when resized, toggles full screen on F11 and Alt+Return, and
// a focus loss releases held keys and tells the game.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

#include "desktop_fixture.h"
#include "ui_helpers.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

// One X server serves the whole suite, while each test gets a fresh engine and a fresh 1280×720
// window on it. A test changes size, focus or keys without leaving anything behind for the next
// one.
class RealWindow : public ::testing::Test {
 protected:
  // Starts the server in a child process and learns its display through a pipe. If the pipe, the
  // fork or the exec fails, display_ stays empty and SetUp stops each test with a message.
  static void SetUpTestSuite() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      // With -displayfd the server picks a free display itself and writes its number to this
      // descriptor, so it cannot collide with a display already in use.
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2400x1080x24", "-nolisten", "tcp", nullptr);
      // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent, and closes the pipe, which ends the parent's read.
      _exit(127);
    }
    // The parent must drop its own write end: while it stays open, a server that died early would
    // never give end of file and the read below would block for good.
    close(fds[1]);
    // The server writes its display number once it is ready for clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // "99" and a newline from the server become ":99".
    if (!number.empty()) display_ = ":" + number;
  }
  static void TearDownTestSuite() {
    // After a failed start server_ is -1, and kill(-1, ...) would signal every process this user
    // may signal.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  void SetUp() override {
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start (package xvfb)";
    // SDL reads the environment when it picks a video driver, so both variables are settled before
    // the window opens; without the second, a Wayland session could be chosen over Xvfb.
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    desktop::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    std::string error;
    window = desktop::Window::open(o, &error);
    ASSERT_TRUE(window) << error;
  }
  // Hands the X server's answers to the engine as they arrive, until `done` holds (or the server stays quiet).
  template <class Done>
  bool settle(Done&& done) {
    // At most 40 waits of 50 ms, so about two seconds with no events. The final done() also counts
    // a condition met in the last round.
    for (int i = 0; i < 40 && !done(); ++i) {
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, 50)) window->handle(*e, ev);
      window->pump(*e);
    }
    return done();
  }

  static inline pid_t server_ = -1;
  static inline std::string display_;
  TestEngine e;
  // Declared after the engine, so it is destroyed before it.
  std::unique_ptr<desktop::Window> window;
};

TEST_F(RealWindow, OpensOnX11AndTheCanvasFollowsItsSize) {
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  EXPECT_NE(window->gl_description().find("OpenGL"), std::string::npos);
  GameObject& canvas = make_canvas();
  canvas.get_component<Canvas>()->reference_resolution = {1920, 1080};
  settle([&] { return e->app().screen_width == 1280; });
  EXPECT_EQ(e->app().screen_width, 1280);
  EXPECT_EQ(e->app().screen_height, 720);
  SDL_SetWindowSize(window->sdl_window(), 2000, 900);
  // A resize is only a request to the server; the engine learns the new size from the events that
  // come back.
  settle([&] { return e->app().screen_width == 2000; });
  EXPECT_EQ(e->app().screen_width, 2000);
  EXPECT_EQ(e->app().screen_height, 900);
  // Width alone sets the factor: 2000 / 1920 is about 1.04, where the height would give 900 /
  // 1080, about 0.83.
  EXPECT_FLOAT_EQ(canvas.get_component<Canvas>()->scale_factor(), 2000.f / 1920);
  DrawList list;
  build_draw_list(list);
  window->present(list);
  EXPECT_EQ(window->width(), 2000);
}

TEST_F(RealWindow, FullScreenTogglesOnF11AndAltReturnWithoutReachingTheGame) {
  auto press = [&](SDL_Keycode k, Uint16 mod) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    ev.key.keysym.mod = mod;
    window->handle(*e, ev);
    ev.type = SDL_KEYUP;
    window->handle(*e, ev);
  };
  ASSERT_FALSE(window->fullscreen());
  press(SDLK_F11, KMOD_NONE);
  EXPECT_TRUE(settle([&] { return window->fullscreen(); }));
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(settle([&] { return !window->fullscreen(); }));
  e.run(1);
  EXPECT_FALSE(e->input().key(Key::Return));
  EXPECT_FALSE(e->input().key_down(Key::Return)) << "Alt+Return is the window's, not the game's Submit";
}

TEST_F(RealWindow, LosingFocusReleasesHeldKeysAndTellsTheGame) {
  std::vector<bool> told;
  window->on_focus = [&told](bool focused) { told.push_back(focused); };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_z;
  window->handle(*e, key);
  e.run(1);
  ASSERT_TRUE(e->input().key(Key::Z));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No key-up is sent for Z, so the release has to come from the focus loss itself.
  window->handle(*e, lost);
  e.run(1);
  EXPECT_FALSE(e->input().key(Key::Z)) << "a key let go in another window would stay held";
  EXPECT_EQ(told, (std::vector<bool>{false}));
}

TEST_F(RealWindow, AMouseOverTheWindowHoversUntilItLeaves) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 600;
  window->handle(*e, motion);
  e.run(1);
  EXPECT_TRUE(e->input().pointer_hovering());
  // SDL counts y down from the top: 720 - 600 = 120, and x is unchanged.
  EXPECT_EQ(e->input().pointer_position(), (Vec2{100, 120})) << "engine space: y up from the bottom";
  SDL_Event left{};
  left.type = SDL_WINDOWEVENT;
  left.window.event = SDL_WINDOWEVENT_LEAVE;
  window->handle(*e, left);
  e.run(1);
  EXPECT_FALSE(e->input().pointer_hovering()) << "a button would stay lit after the mouse left";
}

TEST_F(RealWindow, ItIsCalledCadenceCarriesTheGamesIconAndKeepsASmallestSize) {
  // The fixture's window has no icon set here and no log, so it gives way to one opened with both.
  window.reset();
  desktop::WindowOptions o;
  o.icon = desktop::content_icon(e->config().content_dir);
  std::string error;
  window = desktop::Window::open(o, &error, &e->log());
  ASSERT_TRUE(window) << error;
  EXPECT_STREQ(SDL_GetWindowTitle(window->sdl_window()), "Cadence");
  // Counted before the missing icon further down has a chance to log anything.
  EXPECT_EQ(e.log().count(LogLevel::Warning), 0) << "the shipped icon loads";
  SDL_Surface* icon = IMG_Load(o.icon.string().c_str());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->w, 256);
  EXPECT_EQ(icon->h, 256);
  SDL_FreeSurface(icon);
  int w = 0, h = 0;
  SDL_GetWindowMinimumSize(window->sdl_window(), &w, &h);
  EXPECT_EQ(w, o.min_width);
  EXPECT_EQ(h, o.min_height);
  SDL_SetWindowSize(window->sdl_window(), 300, 200);
  SDL_GetWindowSize(window->sdl_window(), &w, &h);
  EXPECT_GE(w, o.min_width);
  EXPECT_GE(h, o.min_height);

  // An icon that does not load is named, and the window opens all the same.
  window.reset();
  o.icon = "/nonexistent/cadence/icon.png";
  window = desktop::Window::open(o, &error, &e->log());
  ASSERT_TRUE(window) << error;
  const auto texts = e.log().texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("/nonexistent/cadence/icon.png") != std::string::npos;
  }));
}

}  // namespace
