// A headless engine for tests: a private data folder, a content folder of the test's choosing, a log capture,
// and frames stepped on the deterministic clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"

namespace cadence::testing {

class TestEngine {
 public:
  // `content` defaults to the game's own content folder.
  explicit TestEngine(std::filesystem::path content = CADENCE_CONTENT_DIR, uint32_t seed = 1234) {
    data_dir_ = std::filesystem::path(::testing::TempDir()) /
                ("cadence-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
    engine_ = std::make_unique<Engine>(EngineConfig{std::move(content), data_dir_, seed});
    capture_ = std::make_unique<LogCapture>(engine_->log());
  }
  ~TestEngine() {
    capture_.reset();
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
  }

  Engine& operator*() { return *engine_; }
  Engine* operator->() { return engine_.get(); }
  LogCapture& log() { return *capture_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Steps `frames` frames of `seconds` each (60 fps by default).
  void run(int frames, double seconds = 1.0 / 60) { HeadlessDriver(*engine_).run(frames, seconds); }
  void run_seconds(double total, double seconds = 1.0 / 60) {
    run(static_cast<int>(total / seconds + 0.5), seconds);
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path data_dir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<LogCapture> capture_;
};

}  // namespace cadence::testing
