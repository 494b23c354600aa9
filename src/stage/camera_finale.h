// The camera finale (the fan runs in, the player's height is judged when the photo is taken) and the two stage
// camera components: fitting the view to the screen's shape and the gray fade of game over.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

namespace cadence::stage {

class MainSys;

// The camera-start marker: sends the finale fan running when the player passes it.
class CameraStart : public Component {
 public:
  Ref<MainSys> mainsys;
  static void reflect(Reflect<CameraStart>& r);
  void awake() override;
  void on_trigger_enter(Collider& other) override;
};

// The camera-end marker: takes the finale photo and judges the player's height for its bonus.
class CameraEnd : public Component {
 public:
  Ref<MainSys> mainsys;
  static void reflect(Reflect<CameraEnd>& r);
  void awake() override;
  void on_trigger_enter(Collider& other) override;
  Routine CameraActive();
  Routine JudgeHeight();
  Routine CoolDown();
};

// Keeps the game view between two aspect ratios with black bars, and publishes the result picture's scale.
class Gamecamera : public Component {
 public:
  float maximumAspecRatio = 2.22223f;
  float minimumAspecRatio = 1.77778f;
  Ref<Camera> cam;
  Rect rect;
  static void reflect(Reflect<Gamecamera>& r);
  void start() override;
  // A window can change size while the game runs: the view is fitted again from the viewport it had at start.
  void late_update() override;

 private:
  void fit();
  Rect start_rect_;
  int fitted_width_ = 0, fitted_height_ = 0;
};

// Fades the picture to gray when `Greyscale` is called (the game-over panel does).
class CameraGameOverEffect : public Component {
 public:
  std::shared_ptr<Material> cameraMaterial;
  float grayScale = 0;
  float appliedTime = 0.5f;
  static void reflect(Reflect<CameraGameOverEffect>& r);
  void start() override;
  void late_update() override;
  void on_destroy() override;
  void Greyscale();
  Routine gameOverEffect();
};

}  // namespace cadence::stage
