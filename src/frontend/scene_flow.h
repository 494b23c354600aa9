// The scene flow between the front-end screens: the logo and title hand-overs at the end of an animation state,
// the loading screen and its bar, timed and immediate scene moves, the back button's scene history, the stage
// restart, the mode and song selection, a timed sequence of pop-ups and the exit pop-up on the back key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/state_machine_behaviour.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "engine/ui/ui.h"

namespace cadence {
class AsyncLoad;
}

namespace cadence::frontend {

// Constants the character screens share.
struct Def {
  static constexpr int STATE_NOMAL = 0;
  static constexpr int STATE_HAPPY = 1;
  static constexpr int STATE_ANGRY = 2;
  static constexpr const char* TAG_PLAYER = "Player";
};

// On the logo's animation state: when it is left, the title (build index 1) loads.
class Logoend : public StateMachineBehaviour {
 public:
  static void reflect(BehaviourReflect<Logoend>& r) { r.name("Logoend"); }
  void on_state_exit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

// On the title's animation state: when it is left, the hub (5) loads once the first choice is done, else the
// first choice (2).
class Titleend : public StateMachineBehaviour {
 public:
  static void reflect(BehaviourReflect<Titleend>& r) { r.name("Titleend"); }
  void on_state_exit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

// On a fading state: the first time the state is left it logs and then takes no further part.
class fadeout : public StateMachineBehaviour {
 public:
  static void reflect(BehaviourReflect<fadeout>& r) { r.name("fadeout"); }
  void on_state_exit(Animator& animator, const AnimatorStateInfo& state, int layer) override;

 private:
  bool removed_ = false;
};

// The title's loading guard: swaps the loading indicator for the touch prompt once the sign-in has succeeded.
class LoadingSavior : public Component {
 public:
  static void reflect(Reflect<LoadingSavior>& r);
  Ref<GameObject> loadingSavior, Loading, Touch;
  void start() override;
  void update() override;
};

// The loading screen: LoadScene(name) remembers the scene wanted and opens the loading scene, whose manager loads
// it in the background behind a bar that moves one step each frame on real (unscaled) time, so it also completes
// when the game was left paused.
class LoadingSceneManager : public Component {
 public:
  static void reflect(Reflect<LoadingSceneManager>& r);
  static inline std::string nextScene;
  Ref<Image> progressBar;  // a filled image

  static void LoadScene(const std::string& name);
  void start() override;

 private:
  Routine LoadSceneRoutine();
  void show(float fill);
};

// Moves to a named scene at once, with the game's clock running again.
class SceneMove : public Component {
 public:
  static void reflect(Reflect<SceneMove>& r);
  void Scenemove(std::string name);
};

// A button that opens a scene through the loading screen.
class CharaBtn : public Component {
 public:
  static void reflect(Reflect<CharaBtn>& r);
  int character = 0;  // scene data; not read
  void StartClick(std::string scene);
};

// Moves to `SceneName` `Timer` seconds after the scene starts.
class SceneMoverTimer : public Component {
 public:
  static void reflect(Reflect<SceneMoverTimer>& r);
  int Timer = 0;
  std::string SceneName;
  void start() override;
  void SceneMoveTimer();
};

// Waits `fadeouttime` seconds of real time (for a fade to play), then loads a scene by build index.
class FakeLoading : public Component {
 public:
  static void reflect(Reflect<FakeLoading>& r);
  float fadeouttime = 0;
  void LoadScene(int index);

 private:
  Routine fade_then_load(int index);
  std::shared_ptr<AsyncLoad> load_;
};

// The back button's history: each screen shifts it on start (now → before → the one before that), and the back
// button returns to the scene before, or to the one before that when the scene before is the stage, with the
// game's clock running again.
class SceneMgr : public Component {
 public:
  static void reflect(Reflect<SceneMgr>& r);
  static constexpr int kSkippedScene = 7;   // the stage: never returned to by the back button
  static constexpr int kDefaultBefore = 5;  // the hub
  int NowSceneNumber = 0;
  int BeforeSceneNumber = 0;
  int BBSceneNumber = 0;
  void start() override;
  void ExitClick();
};

// The build index a restart reloads. Each scene's own one registers in turn; a second in one scene removes itself.
class Scene : public Component {
 public:
  static void reflect(Reflect<Scene>& r);
  static inline Singleton<Scene> instance;
  int scenenumber = 0;
  void awake() override;
  void on_destroy() override { instance.release(*this); }
};

// Restarts the current stage: reloads the scene the registered Scene names.
class SceneRestart : public Component {
 public:
  static void reflect(Reflect<SceneRestart>& r);
  void RestartCilck();
};

// The song selection's choice: which stage to play.
class SongSelect : public Component {
 public:
  static void reflect(Reflect<SongSelect>& r);
  void Click(int n);
  void StartGame(int diff);
};

// One child per mode, one shown at a time, with previous and next buttons usable only where a step is possible.
class ModeSelect : public Component {
 public:
  static void reflect(Reflect<ModeSelect>& r);
  Ref<Button> previousButton, nextButton;
  int currentMode = 0;
  void awake() override;
  void ChangeMode(int step);
  void SaveMode() {}

 private:
  void show(int mode);
};

// Glides towards `center` (a fifth of the remaining way each frame) and returns home when switched off.
class ModeAnimation : public Component {
 public:
  static void reflect(Reflect<ModeAnimation>& r);
  Ref<GameObject> center;
  void awake() override;
  void update() override;
  void on_disable() override;

 private:
  Vec3 home_{};
  Vec2 home_anchored_{};
};

// Shows up to nine pop-ups one after another, each replacing the one before after its own delay, then closes the
// last one.
class PopUP : public Component {
 public:
  static void reflect(Reflect<PopUP>& r);
  std::vector<Ref<GameObject>> Popup;
  float popup1time = 0, popup2time = 0, popup3time = 0, popup4time = 0, popup5time = 0, popup6time = 0,
        popup7time = 0, popup8time = 0, popup9time = 0, poupclosetime = 0;
  void start() override;
  void popup1() { step(1); }
  void popup2() { step(2); }
  void popup3() { step(3); }
  void popup4() { step(4); }
  void popup5() { step(5); }
  void popup6() { step(6); }
  void popup7() { step(7); }
  void popup8() { step(8); }
  void popup9() { step(9); }
  void popclose() { step(10); }
  // Step n (1 to 9) shows pop-up n, hides the one before and schedules the next step; step 10 closes the last.
  void step(int n);

 private:
  void set_shown(int index, bool shown);
};

// The exit pop-up: the back key (Escape) shows it; only its quit button ends the game.
class EXIT : public Component {
 public:
  static void reflect(Reflect<EXIT>& r);
  Ref<GameObject> exitpop;
  void update() override;
  void GameQuit();
  // The pop-up's "no" button.
  void CloseExit();
};

}  // namespace cadence::frontend
