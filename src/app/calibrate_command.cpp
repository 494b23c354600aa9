// `cadence calibrate`: plays a click track, takes the player's taps on it and stores the audio offset they show
// (the setting "AudioOffset", milliseconds), which the sound output then takes off the song. Live, the taps are
// Return presses on the terminal; with --input they come from an input script, on the 60 fps headless clock.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/commands.h"
#include "app/game_log.h"
#include "desktop/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/offset_calibration.h"
#include "engine/input_script.h"

namespace cadence::app {

namespace {

constexpr const char* kTrack = "Sounds/Calibration";

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Return presses on the terminal, with the wall time each came at.
class TerminalTaps {
 public:
  TerminalTaps() : thread_([this] { listen(); }) {}
  ~TerminalTaps() {
    stop_ = true;
    thread_.join();
  }
  std::vector<double> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(taps_, {});
  }

 private:
  void listen() {
    while (!stop_) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const double at = wall_seconds();
      char buf[64];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) return;  // the input closed
      std::lock_guard lock(mutex_);
      for (ssize_t i = 0; i < n; ++i)
        if (buf[i] == '\n') taps_.push_back(at);
    }
  }
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> taps_;
  std::thread thread_;
};

bool tapped(const Input& input) {
  for (Key k : {Key::C, Key::Z, Key::X, Key::Space, Key::Return})
    if (input.key_down(k)) return true;
  return false;
}

int calibrate(const GlobalOptions& options, const std::filesystem::path& input, int min_taps) {
  Engine engine(options.engine_config());
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  std::string error;
  auto track = engine.resources().load<AudioClip>(kTrack, &error);
  if (!track) fail(error);
  if (track->clicks.bpm <= 0) fail(track.path() + ": the calibration track needs a click track with a tempo");
  const double period = 60.0 / track->clicks.bpm;
  auto& source = engine.create_object("Calibration").add_component<AudioSource>();
  source.play_on_awake = false;
  source.synced = true;  // the clicks come when the game's clock says, as the song does
  source.set_clip(track);
  OffsetCalibration calibration(period);

  if (!input.empty()) {
    InputScript script;
    try {
      script = InputScript::load(input);
    } catch (const std::exception& e) {
      fail(e.what());
    }
    HeadlessDriver driver(engine, &script);
    source.play();
    while (source.is_playing() && driver.run(1) == 1)
      if (tapped(engine.input())) calibration.tap(source.time());
  } else {
    auto device = desktop::AudioDevice::open(engine);
    if (!device) fail("no sound device, so no clicks to tap on (--input FILE measures from scripted taps)");
    std::cout << "Tap Return on every click you hear (" << int(track->length / period) << " clicks, "
              << int(track->length) << " s)." << std::endl;
    TerminalTaps taps;
    RealtimeDriver driver(engine);
    engine.time().set_target_frame_rate(60);
    device->drive(driver);
    double frame_wall = 0;
    bool started = false;
    driver.before_frame = [&] {
      if (!started) {
        source.play();
        started = true;
      } else if (!source.is_playing()) {
        return false;
      }
      // The source's time is where the song stood at the last frame's start; a tap since then is that much later.
      for (double at : taps.take()) calibration.tap(source.time() + (at - frame_wall) * source.pitch);
      frame_wall = wall_seconds();
      return true;
    };
    driver.run();
  }

  auto result = calibration.result(min_taps);
  if (!result)
    fail(std::to_string(calibration.taps()) + " taps near a click, " + std::to_string(min_taps) +
         " needed; the offset is left as it was");
  const int before = engine.settings().get_int("AudioOffset", 0);
  const int after = before + static_cast<int>(std::lround(result->offset * 1000));
  engine.settings().set_int("AudioOffset", after);
  std::cout << "audio offset: " << after << " ms (taps " << std::lround(result->offset * 1000) << " ms "
            << (result->offset < 0 ? "early" : "late") << ", spread " << std::lround(result->spread * 1000)
            << " ms, from " << result->taps << " taps); stored as AudioOffset\n";
  return 0;
}

}  // namespace

void add_calibrate_command(CLI::App& app, const GlobalOptions& options) {
  auto* cmd = app.add_subcommand("calibrate",
                                 "Measure the audio offset from taps on a click track and store it (AudioOffset)");
  static std::filesystem::path input;
  static int min_taps = 8;
  cmd->add_option("--input", input, "Take the taps from an input script (C, Z, X, Space or Return key presses)")
      ->check(CLI::ExistingFile);
  cmd->add_option("--min-taps", min_taps, "Taps near a click needed for a measurement")->check(CLI::PositiveNumber);
  cmd->callback([&options] { calibrate(options, input, min_taps); });
}

}  // namespace cadence::app
