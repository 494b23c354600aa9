// `cadence play` (the game in a window) and `cadence shot` (one frame drawn headless into a PNG file).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>

#include "app/commands.h"
#include "app/flow_runner.h"
#include "app/game_log.h"
#include "desktop/audio/audio_device.h"
#include "desktop/window.h"
#include "desktop/window_driver.h"
#include "engine/driver.h"
#include "engine/input_script.h"
#include "engine/render/draw_list.h"
#include "online/sign_in.h"
#include "player/user_data.h"
#include "player/chara_mgr.h"
#include "stage/assembly.h"

namespace cadence::app {

using online::settle_requests;
using online::sign_in_and_wait;
using player::Character;
using player::CharaMgr;
using player::Skin;
using player::UserData;
using player::UserDataManager;

namespace {

// The stage's pause button: losing the window's focus presses it, as a phone pauses when the game goes away.
constexpr const char* kPauseButton = "Canvas/PauseButton";

// The choices the song selection and the character screens would have made before a stage.
void choose_stage(Engine& e, int stage, int character, int skin) {
  auto& chosen = CharaMgr::instance ? *CharaMgr::instance : e.create_object("CharaMgr").add_component<CharaMgr>();
  chosen.ChooseStage = stage;
  UserData& record = UserDataManager::Instance().User();
  record.CurrentCharacter = static_cast<Character>(character);
  record.CurrentSkin = static_cast<Skin>(skin);
}

bool parse_size(const std::string& text, int& w, int& h) {
  std::smatch m;
  static const std::regex form(R"((\d{2,5})x(\d{2,5}))");
  if (!std::regex_match(text, m, form)) return false;
  w = std::stoi(m[1]);
  h = std::stoi(m[2]);
  return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// The sound card, opened after the engine and before the first frame and kept open while the window runs; null
// (with one line in the log) where none opens, and the game plays silent on the frame clock.
std::unique_ptr<desktop::AudioDevice> attach_audio_device(Engine& engine) {
  return desktop::AudioDevice::open(engine);
}

struct WindowCommandOptions {
  std::string size = "1280x720";
  bool fullscreen = false;
  std::optional<int> stage;
  int character = 0, skin = 0;
  bool offline = false;
  // shot: signed in first, so the scene shows the account's record (the shop's characters and palettes)
  bool online = false;
  // play --headless
  bool headless = false, trace = false;
  int frames = -1;
  std::string bot = "perfect";
  // shot
  std::string scene = "Stage";
  int frame = 60;
  std::filesystem::path input, out;
};

// The whole flow without a window, from the first scene, on the 60 fps clock.
int play_headless(const GlobalOptions& options, const WindowCommandOptions& o) {
  FlowOptions flow;
  if (!o.input.empty()) {
    try {
      flow.input = InputScript::load(o.input);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  flow.trace = o.trace;
  flow.max_frames = o.frames;
  flow.bot = o.bot;
  EngineConfig config = options.engine_config();
  if (config.random_seed == 0) config.random_seed = flow.seed;
  Engine engine(config);
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  FlowResult result = run_flow(engine, flow, std::cout);
  if (!result.error.empty()) fail(result.error);
  std::cout << "ended after " << result.frames << " frames" << (result.quit ? " (quit)" : "") << "\n";
  // A save sent in the last frames is on its way; let it land before the engine goes.
  settle_requests(engine);
  return 0;
}

int play(const GlobalOptions& options, const WindowCommandOptions& o) {
  if (o.headless) return play_headless(options, o);
  desktop::WindowOptions wo;
  if (!parse_size(o.size, wo.width, wo.height)) fail("--size: expected WIDTHxHEIGHT, such as 1280x720");
  wo.fullscreen = o.fullscreen;
  Engine engine(options.engine_config());
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  wo.icon = desktop::content_icon(engine.config().content_dir);
  std::string error;
  auto window = desktop::Window::open(wo, &error, &engine.log());
  if (!window) fail("cannot open the game's window: " + error);
  engine.log().info("window: " + window->gl_description());
  engine.app().screen_width = window->width();
  engine.app().screen_height = window->height();
  // With no stage asked for the game starts at the logo and the title signs in; a stage asked for opens at once.
  std::string first = engine.scenes().build_file(0);
  if (o.stage) {
    if (!o.offline) {
      // Signed in the way the title signs in, so the stage's score is saved and ranked; offline it plays all the same.
      std::string why;
      if (!sign_in_and_wait(engine, &why)) engine.log().warning("not signed in (" + why + "); playing offline");
    }
    choose_stage(engine, *o.stage, o.character, o.skin);
    first = engine.scenes().build_file(engine.scenes().build_index_of("Stage"));
  }
  auto audio = attach_audio_device(engine);
  if (first.empty()) fail("the build list names no scenes");
  if (!engine.scenes().open(engine.config().content_dir / first, LoadMode::Single, &error)) fail(error);
  desktop::WindowDriver driver(engine, *window);
  // With a card the frames follow its samples, so the scroll and the song never drift apart.
  if (audio) audio->drive(driver.now, driver.wait_until);
  desktop::pause_on_focus_loss(*window, engine, kPauseButton);
  driver.run();
  settle_requests(engine);
  return 0;
}

int shot(const GlobalOptions& options, const WindowCommandOptions& o) {
  desktop::WindowOptions wo;
  wo.offscreen = true;
  if (!parse_size(o.size, wo.width, wo.height)) fail("--size: expected WIDTHxHEIGHT, such as 1920x1080");
  InputScript script;
  if (!o.input.empty()) {
    try {
      script = InputScript::load(o.input);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  Engine engine(options.engine_config());
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  std::string error;
  auto window = desktop::Window::open(wo, &error);
  if (!window) fail("cannot draw off-screen: " + error);
  engine.app().screen_width = window->width();
  engine.app().screen_height = window->height();
  if (o.online) {
    std::string why;
    if (!sign_in_and_wait(engine, &why)) fail("not signed in: " + why);
  }
  choose_stage(engine, o.stage.value_or(0), o.character, o.skin);
  int index = engine.scenes().build_index_of(o.scene);
  if (index < 0) fail("no scene \"" + o.scene + "\" in the build list");
  if (!engine.scenes().open(engine.config().content_dir / engine.scenes().build_file(index), LoadMode::Single, &error))
    fail(error);
  HeadlessDriver driver(engine, &script);
  DrawList list;
  engine.hooks.render = [&] {
    if (driver.frame() == o.frame) build_draw_list(list);
  };
  driver.run(o.frame + 1);
  engine.hooks.render = nullptr;
  if (driver.frame() <= o.frame) fail("the game quit at frame " + std::to_string(driver.frame()) + ", before the shot");
  window->render(list);
  if (!window->save_png(o.out, &error)) fail(error);
  // Signed in, the scripted clicks may have sent saves of the record: let them land before the engine goes.
  if (o.online) settle_requests(engine);
  return 0;
}

}  // namespace

void add_window_commands(CLI::App& app, const GlobalOptions& options) {
  auto o = std::make_shared<WindowCommandOptions>();
  auto add_choices = [&](CLI::App* cmd) {
    cmd->add_option("--stage", o->stage, "Stage number (the song selection's ChooseStage)");
    cmd->add_option("--character", o->character, "Character: 0 = Chara_1, 1 = Chara_2, ...");
    cmd->add_option("--skin", o->skin, "Palette 0 to 4")->check(CLI::Range(0, 4));
  };
  auto* p = app.add_subcommand("play", "Play in a window from the logo (or one stage with --stage), or the whole flow "
                                       "headless");
  p->add_option("--size", o->size, "Window size, WIDTHxHEIGHT");
  p->add_flag("--fullscreen", o->fullscreen, "Start full screen (F11 or Alt+Return switches)");
  p->add_flag("--offline", o->offline, "With --stage: do not sign in first");
  add_choices(p);
  p->add_flag("--headless", o->headless,
              "No window: run the flow from the first scene on the 60 fps clock, printing each scene load and each "
              "button press");
  p->add_option("--input", o->input, "--headless: scripted input (frames counted from the start)")
      ->check(CLI::ExistingFile);
  p->add_flag("--trace", o->trace, "--headless: print every log line too");
  p->add_option("--frames", o->frames, "--headless: stop after this many frames (default: when the script ends)")
      ->check(CLI::NonNegativeNumber);
  p->add_option("--bot", o->bot, "--headless: who plays the stages and reads the stories: perfect, sloppy or none")
      ->check(CLI::IsMember({"perfect", "sloppy", "none"}));
  p->callback([&options, o] {
    if (int code = play(options, *o)) throw CLI::RuntimeError(code);
  });

  auto* s = app.add_subcommand("shot", "Draw one frame of a scene headless (SDL's off-screen driver) into a PNG file");
  s->add_option("--scene", o->scene, "Scene name in the build list")->required();
  s->add_option("--frame", o->frame, "The frame to draw, counted from the scene's first (default 60)")
      ->check(CLI::NonNegativeNumber);
  s->add_option("--input", o->input, "Scripted input, frames counted the same way")->check(CLI::ExistingFile);
  s->add_option("--size", o->size, "Picture size, WIDTHxHEIGHT (default 1280x720)");
  s->add_option("--out", o->out, "The PNG file to write")->required();
  s->add_flag("--online", o->online, "Sign in first, as the title does, so the scene shows the account's record");
  add_choices(s);
  s->callback([&options, o] {
    if (int code = shot(options, *o)) throw CLI::RuntimeError(code);
  });
}

}  // namespace cadence::app
