/*
 * Runs the finale from two trigger markers and shapes the stage camera's picture. The first marker
 * starts the fan; the second pulses the camera flag and judges the height held in Judgement, where
 * the verdict's flag and points also go, and a last routine lowers the flags again. The two camera
 * components work apart from this: one recomputes the viewport when the screen size changes, the
 * other passes a gray level to an image filter every frame.
 */
#include "stage/camera_finale.h"

#include "engine/animation/animator.h"
#include "stage/main_sys.h"
#include "stage/rules.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

namespace {
// Does nothing when the object or its Animator is missing, so the callers need no check of their
// own.
void play_on(GameObject* o, const char* state) {
  if (!o) return;
  if (auto* a = o->get_component_in_children<Animator>()) a->play(state);
}
Ref<MainSys> find_main_sys() {
  GameObject* o = engine().find("GameSystem");
  return o ? o->get_component<MainSys>() : nullptr;
}
}  // namespace

void CameraStart::reflect(Reflect<CameraStart>& r) { r.name("CameraStart"); }
void CameraStart::awake() { mainsys = find_main_sys(); }

void CameraStart::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  if (MainSys* m = mainsys.get())
    if (GameObject* fan = m->Ninjafan.get()) {
      fan->set_active(true);
      play_on(fan, "ninjarun");
    }
  start_routine(hold_real_seconds(&Judgement::Camera, 0.1));
}

void CameraEnd::reflect(Reflect<CameraEnd>& r) {
  r.name("CameraEnd")
      .routine("CameraActive", &CameraEnd::CameraActive)
      .routine("JudgeHeight", &CameraEnd::JudgeHeight)
      .routine("CoolDown", &CameraEnd::CoolDown);
}
void CameraEnd::awake() { mainsys = find_main_sys(); }

void CameraEnd::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  start_routine(CameraActive());
  if (MainSys* m = mainsys.get()) play_on(m->Ninjafan.get(), "ninjagood");
  engine().log().info("otsukaresan", game_object());
  start_routine(JudgeHeight());
}

Routine CameraEnd::CameraActive() { return pulse(&Judgement::CameraShot); }

Routine CameraEnd::JudgeHeight() {
  // The height is read only at the end of the frame, after that frame's updates have had their
  // turn at it.
  co_await end_of_frame();
  Judgement* j = Judgement::instance.get();
  if (!j) co_return;
  auto verdict = camera_verdict(j->Hight);
  if (!verdict) co_return;
  // The verdict holds a pointer to a member of Judgement, so this one line raises whichever flag
  // the height earned.
  j->*verdict->flag = true;
  engine().log().info(verdict->log, game_object());
  j->nowscore += verdict->points;
  start_routine(CoolDown());
}

// Leaves the verdict up for 0.2 seconds of real time, whatever the time scale, then clears the
// height and every camera flag, because CharacterInfo polls those flags each frame.
Routine CameraEnd::CoolDown() {
  co_await wait_real_seconds(0.2);
  Judgement* j = Judgement::instance.get();
  if (!j) co_return;
  j->Hight = 0;
  for (StageFlag f : camera_flags) j->*f = false;
}

void Gamecamera::reflect(Reflect<Gamecamera>& r) {
  r.name("Gamecamera")
      .field("maximumAspecRatio", &Gamecamera::maximumAspecRatio)
      .field("minimumAspecRatio", &Gamecamera::minimumAspecRatio);
}

void Gamecamera::start() {
  cam = game_object().get_component<Camera>();
  Camera* c = cam.get();
  if (!c) return;
  start_rect_ = c->viewport_rect;
  fit();
}

void Gamecamera::late_update() {
  const auto& app = engine().app();
  if (cam && (app.screen_width != fitted_width_ || app.screen_height != fitted_height_)) fit();
}

void Gamecamera::fit() {
  Camera* c = cam.get();
  if (!c) return;
  // Each fit starts from the saved viewport, so an earlier fit's bars do not carry over into the
  // next.
  rect = start_rect_;
  auto& app = engine().app();
  fitted_width_ = app.screen_width;
  fitted_height_ = app.screen_height;
  float w = static_cast<float>(app.screen_width), h = static_cast<float>(app.screen_height);
  if (Judgement* j = Judgement::instance.get()) j->resolution = h / w + 1.3f;
  float a = w / h;
  // A 2400 by 1000 screen has a = 2.4; with the limit 2.22223 the width becomes about 0.926 and x
  // about 0.037, an equal bar on each side. Too narrow works on the height: 1024 by 768 with the
  // limit 1.77778 gives height 0.75 and y 0.125.
  if (a > maximumAspecRatio) {
    rect.width = maximumAspecRatio / a;
    rect.x = (1 - rect.width) * 0.5f;
    rect.y = 0;
    rect.height = 1;
  } else if (a < minimumAspecRatio) {
    rect.height = a / minimumAspecRatio;
    rect.y = (1 - rect.height) * 0.5f;
    rect.x = 0;
    rect.width = 1;
  }
  c->viewport_rect = rect;
  // The bars outside the viewport stay black.
  c->clear_screen_first = true;
  c->screen_clear_color = {0, 0, 0, 1};
}

void CameraGameOverEffect::reflect(Reflect<CameraGameOverEffect>& r) {
  r.name("CameraGameOverEffect")
      .field("appliedTime", &CameraGameOverEffect::appliedTime)
      .operation("Greyscale", &CameraGameOverEffect::Greyscale)
      .routine("gameOverEffect", &CameraGameOverEffect::gameOverEffect);
}

void CameraGameOverEffect::start() {
  cameraMaterial = std::make_shared<Material>(Shader::find("Custom/Grayscale"));
  if (auto* c = game_object().get_component<Camera>()) c->add_image_filter(cameraMaterial);
}

void CameraGameOverEffect::late_update() {
  if (cameraMaterial) cameraMaterial->set_float("_Grayscale", grayScale);
}

void CameraGameOverEffect::on_destroy() {
  if (auto* c = game_object().get_component<Camera>(); c && cameraMaterial) c->remove_image_filter(cameraMaterial.get());
}

void CameraGameOverEffect::Greyscale() { start_routine(gameOverEffect()); }

Routine CameraGameOverEffect::gameOverEffect() {
  float elapsed = 0;
  while (elapsed < appliedTime) {
    elapsed += engine().time().delta();
    grayScale = elapsed / appliedTime;
    co_await next_frame();
  }
}

}  // namespace cadence::stage
