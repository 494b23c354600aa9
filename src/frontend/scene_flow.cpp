/*
 * Moves the player between front-end screens and drives the small widgets on them. Animation
 * exits, buttons and timers end in a call to the engine's scene loader, either directly or through
 * LoadingSceneManager, which keeps the wanted name in a static string while the loading scene
 * opens. State that has to outlive a scene sits in two singletons: CharaMgr holds the chosen
 * stage, OptionMgr the back button's history. The remaining components switch game objects on and
 * off through references that may be empty.
 */
#include "frontend/scene_flow.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object_impl.h"
#include "engine/tween/tweens.h"
#include "options/option_mgr.h"
#include "player/chara_mgr.h"

namespace cadence::frontend {

using options::OptionMgr;
using player::CharaMgr;

namespace {

// Build indexes, so they have to agree with the build's scene order. The hub's 5 is also
// SceneMgr::kDefaultBefore, and the two have to change together.
constexpr int kTitle = 1;
constexpr int kFirstChoice = 2;
constexpr int kHub = 5;
constexpr const char* kLoadingScene = "03_CharaSelect";

int after_title() { return CharaMgr::HaveTutorial() ? kHub : kFirstChoice; }

// An empty reference is skipped, so a scene may leave such an object unset. LoadingSceneManager
// and ModeSelect have a show of their own, which hides this one inside their methods.
void show(const Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.get()) g->set_active(shown);
}

}  // namespace

// --- Animation-state hand-overs. The behaviours have no object of their own: the engine is the running one.

void Logoend::on_state_exit(Animator&, const AnimatorStateInfo&, int) {
  Engine& e = Engine::current();
  e.scenes().load(kTitle);
  e.log().info("logo end");
}

void Titleend::on_state_exit(Animator&, const AnimatorStateInfo&, int) {
  Engine& e = Engine::current();
  e.scenes().load(after_title());
  e.log().info("logo end");
}

void fadeout::on_state_exit(Animator&, const AnimatorStateInfo&, int) {
  if (removed_) return;
  removed_ = true;
  Engine::current().log().info("logo end");
}

// --- LoadingSavior

void LoadingSavior::reflect(Reflect<LoadingSavior>& r) {
  r.name("LoadingSavior")
      .field("loadingSavior", &LoadingSavior::loadingSavior)
      .field("Loading", &LoadingSavior::Loading)
      .field("Touch", &LoadingSavior::Touch);
}

void LoadingSavior::start() {
  CharaMgr* chara = CharaMgr::instance.get();
  // A missing CharaMgr counts as not finished. If LoadingEnd is already set, the prompt stays as
  // the scene has it and the first update does the swap.
  if (!chara || !chara->LoadingEnd) show(Touch, false);
}

void LoadingSavior::update() {
  CharaMgr* chara = CharaMgr::instance.get();
  // Polled each frame. Once the flag is set the three calls below repeat on each update, so other
  // code that shows Loading again is overruled a frame later.
  if (!chara || !chara->LoadingEnd) return;
  show(loadingSavior, false);
  show(Loading, false);
  show(Touch, true);
}

// --- LoadingSceneManager

void LoadingSceneManager::reflect(Reflect<LoadingSceneManager>& r) {
  r.name("LoadingSceneManager").field("progressBar", &LoadingSceneManager::progressBar);
}

// The name goes into a static member because the component that reads it lives in the scene being
// opened. A second call before that scene starts replaces the first name.
void LoadingSceneManager::LoadScene(const std::string& name) {
  nextScene = name;
  engine().scenes().load(kLoadingScene);
}

void LoadingSceneManager::start() {
  engine().tweens().kill_all();
  show(0);
  start_routine(LoadSceneRoutine());
}

void LoadingSceneManager::show(float fill) {
  if (Image* bar = progressBar.get()) bar->set_fill_amount(fill);
}

Routine LoadingSceneManager::LoadSceneRoutine() {
  co_await next_frame();
  if (nextScene.empty()) {
    engine().log().warning("LoadingSceneManager: no scene was asked for; the loading screen stays", game_object().path());
    co_return;
  }
  std::shared_ptr<AsyncLoad> op = engine().scenes().load_async(nextScene);
  // Holds the loaded scene back until the bar is full; otherwise it could replace the loading
  // screen midway.
  op->allow_activation = false;
  float fill = 0, timer = 0;
  while (!op->is_done()) {
    // One step of the bar per frame, on real time: a scene left paused (time scale 0) still gets its load.
    co_await next_frame();
    timer += engine().time().unscaled_delta();
    const float pace = std::clamp(timer, 0.f, 1.f);
    if (op->progress() < 0.9f) {
      fill += (op->progress() - fill) * pace;
      // The bar has caught up with the load, so the next stretch starts slowly again.
      if (fill >= op->progress()) timer = 0;
    } else {
      // From 0.9 on the bar no longer follows the reported progress but runs on to 1, since the
      // rest of the load waits for the activation held back above.
      fill += (1 - fill) * pace;
      if (fill >= 1) {
        show(1);
        op->allow_activation = true;
        co_return;
      }
    }
    show(fill);
  }
  // A successful run returns inside the loop, so this point is reached only when the load ended
  // before its activation was allowed.
  if (!op->error().empty())
    engine().log().error("LoadingSceneManager: '" + nextScene + "' did not load: " + op->error(), game_object().path());
}

// --- Scene moves

void SceneMove::reflect(Reflect<SceneMove>& r) { r.name("SceneMove").operation("Scenemove", &SceneMove::Scenemove); }

void SceneMove::Scenemove(std::string name) {
  engine().time().set_time_scale(1);
  // Tweens end before the load, so none keeps running on objects the scene change takes away.
  engine().tweens().kill_all();
  engine().scenes().load(name);
}

void CharaBtn::reflect(Reflect<CharaBtn>& r) {
  r.name("CharaBtn").field("character", &CharaBtn::character).operation("StartClick", &CharaBtn::StartClick);
}

void CharaBtn::StartClick(std::string scene) { LoadingSceneManager::LoadScene(scene); }

void SceneMoverTimer::reflect(Reflect<SceneMoverTimer>& r) {
  r.name("SceneMoverTimer")
      .field("Timer", &SceneMoverTimer::Timer)
      .field("SceneName", &SceneMoverTimer::SceneName)
      .operation("SceneMoveTimer", &SceneMoverTimer::SceneMoveTimer);
}

// The string has to match the operation name registered in reflect, so renaming the method means
// changing both.
void SceneMoverTimer::start() { invoke("SceneMoveTimer", static_cast<float>(Timer)); }

void SceneMoverTimer::SceneMoveTimer() {
  engine().tweens().kill_all();
  engine().scenes().load(SceneName);
}

void FakeLoading::reflect(Reflect<FakeLoading>& r) {
  r.name("FakeLoading").field("fadeouttime", &FakeLoading::fadeouttime).operation("LoadScene", &FakeLoading::LoadScene);
}

// Tweens are ended at the call, not at the load: one that is already running stops here, while one
// started afterwards can play through the wait.
void FakeLoading::LoadScene(int index) {
  engine().tweens().kill_all();
  start_routine(fade_then_load(index));
}

Routine FakeLoading::fade_then_load(int index) {
  co_await wait_real_seconds(fadeouttime);
  load_ = engine().scenes().load_async(index);
  load_->allow_activation = true;
}

// --- The back button's history

void SceneMgr::reflect(Reflect<SceneMgr>& r) {
  r.name("SceneMgr")
      .field("NowSceneNumber", &SceneMgr::NowSceneNumber)
      .field("BeforeSceneNumber", &SceneMgr::BeforeSceneNumber)
      .field("BBSceneNumber", &SceneMgr::BBSceneNumber)
      .operation("ExitClick", &SceneMgr::ExitClick);
}

// Shifts the history by one scene and copies the result into this component for ExitClick. With
// NowScene 3 and BeforeScene 4 stored, a scene numbered 7 whose own BeforeSceneNumber is not 0
// leaves BBScene 4, BeforeScene 3 and NowScene 7.
void SceneMgr::start() {
  OptionMgr* options = OptionMgr::instance.get();
  if (!options) {
    // A scene opened on its own (a tool playing one stage) has no history to keep.
    engine().log().info("SceneMgr: no OptionMgr keeps the scene history; the back button leads to the hub",
                        game_object().path());
    BeforeSceneNumber = BBSceneNumber = kDefaultBefore;
    return;
  }
  // A 0 in the scene data puts the hub into the stored history first, so BBSceneNumber comes out
  // as 5 whatever was stored before.
  if (BeforeSceneNumber == 0) {
    options->BeforeScene = kDefaultBefore;
    BeforeSceneNumber = kDefaultBefore;
  }
  // Oldest entry first: each line reads a value that the next one overwrites, so another order
  // would lose a step of the history.
  options->BBScene = options->BeforeScene;
  options->BeforeScene = options->NowScene;
  options->NowScene = NowSceneNumber;
  BeforeSceneNumber = options->BeforeScene;
  BBSceneNumber = options->BBScene;
}

void SceneMgr::ExitClick() {
  // Like every other move: the back button of a paused stage must not leave the next screen standing still.
  engine().time().set_time_scale(1);
  engine().tweens().kill_all();
  // After the stage (7) the older entry is used: with 7 before and 3 before that, the button loads
  // 3.
  engine().scenes().load(BeforeSceneNumber == kSkippedScene ? BBSceneNumber : BeforeSceneNumber);
}

// --- Restart

void Scene::reflect(Reflect<Scene>& r) { r.name("Scene").field("scenenumber", &Scene::scenenumber); }

// Pairs with the release in on_destroy, which frees the registration for the next scene's own
// Scene.
void Scene::awake() { instance.claim(*this, SecondInstance::DestroyAtEndOfFrame); }

void SceneRestart::reflect(Reflect<SceneRestart>& r) {
  r.name("SceneRestart").operation("RestartCilck", &SceneRestart::RestartCilck);
}

// The index is read at the press, from whichever Scene is registered then. With none registered
// the clock and the tweens are left untouched.
void SceneRestart::RestartCilck() {
  Scene* restart = Scene::instance.get();
  if (!restart) {
    engine().log().warning("SceneRestart: this scene has no Scene to say what to restart", game_object().path());
    return;
  }
  engine().time().set_time_scale(1);
  engine().tweens().kill_all();
  engine().scenes().load(restart->scenenumber);
}

// --- Song selection

void SongSelect::reflect(Reflect<SongSelect>& r) {
  r.name("SongSelect").operation("Click", &SongSelect::Click).operation("StartGame", &SongSelect::StartGame);
}

// Sets the base that StartGame adds to, creating the CharaMgr if there is none, so a song scene
// opened on its own also works.
void SongSelect::Click(int n) {
  engine().log().info("Click!!!");
  CharaMgr::instance.find_or_create("CharaMgr").ChooseStage = n;
}

// Adds to the stored stage, so Click has to come first: Click(10) and then StartGame(2) gives
// stage 12. A further StartGame adds again until a Click sets a new base.
void SongSelect::StartGame(int diff) { CharaMgr::instance.find_or_create("CharaMgr").ChooseStage += diff; }

// --- Mode selection

void ModeSelect::reflect(Reflect<ModeSelect>& r) {
  r.name("ModeSelect")
      .field("previousButton", &ModeSelect::previousButton)
      .field("nextButton", &ModeSelect::nextButton)
      .operation("ChangeMode", &ModeSelect::ChangeMode)
      .operation("SaveMode", &ModeSelect::SaveMode);
}

void ModeSelect::awake() { show(0); }

void ModeSelect::ChangeMode(int step) { show(currentMode + step); }

// Shows one child and sets the buttons to match. With three children on mode 2, a step of 1 asks
// for 3, is clamped to 2, and leaves the next button off because 2 + 1 < 3 fails. With no children
// the mode is 0 without calling clamp, whose upper bound would be -1, and both buttons go off.
void ModeSelect::show(int mode) {
  const int count = static_cast<int>(game_object().child_count());
  // A step past either end stays on the end (the buttons are off there, but a by-name call may still come).
  currentMode = count == 0 ? 0 : std::clamp(mode, 0, count - 1);
  for (int j = 0; j < count; ++j) game_object().child(static_cast<size_t>(j))->set_active(j == currentMode);
  if (Button* b = previousButton.get()) b->interactable = currentMode != 0;
  if (Button* b = nextButton.get()) b->interactable = currentMode + 1 < count;
}

void ModeAnimation::reflect(Reflect<ModeAnimation>& r) {
  r.name("ModeAnimation").field("center", &ModeAnimation::center);
}

void ModeAnimation::awake() {
  // Both forms of the home position are kept, since on_disable restores the anchored one for a
  // RectTransform and the world one otherwise.
  home_ = transform().position();
  if (auto* rt = game_object().get_component<RectTransform>()) home_anchored_ = rt->anchored_position;
}

void ModeAnimation::update() {
  GameObject* target = center.get();
  if (!target) return;
  auto* rt = game_object().get_component<RectTransform>();
  auto* target_rt = target->get_component<RectTransform>();
  if (rt && target_rt) {
    Vec2 at = rt->position();
    Vec2 to = target_rt->position();
    // The step is taken per frame, not per second: a gap of 100 shrinks to 80, then 64, so the
    // object slows down as it comes near.
    rt->set_position({at.x + (to.x - at.x) * 0.2f, at.y + (to.y - at.y) * 0.2f});
    return;
  }
  Vec3 at = transform().position();
  Vec3 to = target->transform().position();
  transform().set_position(at + (to - at) * 0.2f);
}

// The anchored position is relative to the parent, so the object returns to its place in the
// layout even if the parent has moved meanwhile.
void ModeAnimation::on_disable() {
  if (auto* rt = game_object().get_component<RectTransform>())
    rt->anchored_position = home_anchored_;
  else
    transform().set_position(home_);
}

// --- Timed pop-ups

void PopUP::reflect(Reflect<PopUP>& r) {
  r.name("PopUP")
      .field("Popup", &PopUP::Popup)
      .field("popup1time", &PopUP::popup1time)
      .field("popup2time", &PopUP::popup2time)
      .field("popup3time", &PopUP::popup3time)
      .field("popup4time", &PopUP::popup4time)
      .field("popup5time", &PopUP::popup5time)
      .field("popup6time", &PopUP::popup6time)
      .field("popup7time", &PopUP::popup7time)
      .field("popup8time", &PopUP::popup8time)
      .field("popup9time", &PopUP::popup9time)
      .field("poupclosetime", &PopUP::poupclosetime)
      .operation("popup1", &PopUP::popup1)
      .operation("popup2", &PopUP::popup2)
      .operation("popup3", &PopUP::popup3)
      .operation("popup4", &PopUP::popup4)
      .operation("popup5", &PopUP::popup5)
      .operation("popup6", &PopUP::popup6)
      .operation("popup7", &PopUP::popup7)
      .operation("popup8", &PopUP::popup8)
      .operation("popup9", &PopUP::popup9)
      .operation("popclose", &PopUP::popclose);
}

void PopUP::start() { invoke("popup1", popup1time); }

void PopUP::set_shown(int index, bool shown) {
  // Fewer than nine pop-ups is fine: the steps past the list show nothing.
  if (index >= 0 && static_cast<size_t>(index) < Popup.size()) show(Popup[static_cast<size_t>(index)], shown);
}

// Callers have to pass 1 to 10, as n - 1 indexes two tables of nine entries. Each delay counts
// from the step before, not from the start: with popup1time 1 and popup2time 2, the second pop-up
// appears after 3 seconds.
void PopUP::step(int n) {
  static constexpr const char* next[] = {"popup2", "popup3", "popup4", "popup5", "popup6",
                                         "popup7", "popup8", "popup9", "popclose"};
  const float delays[] = {popup2time, popup3time, popup4time, popup5time, popup6time,
                          popup7time, popup8time, popup9time, poupclosetime};
  if (n == 10) {
    set_shown(8, false);
    return;
  }
  set_shown(n - 1, true);
  // In a list of three, step 4 finds nothing to show but still hides the third pop-up here; the
  // later steps then run without effect.
  if (n > 1) set_shown(n - 2, false);
  invoke(next[n - 1], delays[n - 1]);
}

// --- The exit pop-up

void EXIT::reflect(Reflect<EXIT>& r) {
  r.name("EXIT").field("exitpop", &EXIT::exitpop).operation("GameQuit", &EXIT::GameQuit).operation("CloseExit", &EXIT::CloseExit);
}

// Escape only opens the pop-up: pressing it again leaves it shown, and closing goes through
// CloseExit.
void EXIT::update() {
  if (engine().input().key_down(Key::Escape)) show(exitpop, true);
}

void EXIT::GameQuit() { engine().app().quit(); }

void EXIT::CloseExit() { show(exitpop, false); }

}  // namespace cadence::frontend
