/*
 * Runs the in-stage dialogue through numbers and request flags on the shared `Judgement`. Markers
 * write a line number, an expression or a close request on contact; the boxes and the portrait
 * poll for requests in `update` and clear what they have handled. A box becomes visible at its own
 * contact but fetches its line a little later. Closing takes two requests, first the animation and
 * then the hiding, so the animation has time to show. `TextGenerator` stands outside this exchange
 * and shows one fixed line.
 */
#include "talk/talk_box.h"

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/ui/image.h"
#include "options/localizing_manager.h"
#include "player/user_data.h"
#include "stage/character_info.h"
#include "stage/state/judgement.h"

namespace cadence::talk {

using stage::Judgement;

namespace {

// The text of line `number`: its key is the number's decimal digits; a line the table lacks is empty.
std::string line(int number) { return options::LocalizingManager::Instance().GetValue(std::to_string(number)); }

// The animator is looked up on every call, and a missing box or animator skips the animation
// without stopping the caller, which still sets text and flags.
void play(GameObject* box, const char* state) {
  if (!box) return;
  if (auto* a = box->get_component<Animator>()) a->play(state);
}

void show(Ref<Text>& text, const std::string& s) {
  if (Text* t = text.get()) t->text = s;
}

}  // namespace

// --- The player's box

void TalkBox::reflect(Reflect<TalkBox>& r) {
  r.name("TalkBox")
      .field("exitText", &TalkBox::exitText)
      .field("TextBox", &TalkBox::TextBox)
      .operation("StartBox", &TalkBox::StartBox)
      .operation("CloseBox", &TalkBox::CloseBox)
      .operation("Disbox", &TalkBox::Disbox);
}

void TalkBox::start() {
  if (GameObject* o = engine().find("CharacterInfo")) chanumber = o->get_component<stage::CharacterInfo>();
  if (Judgement* j = Judgement::instance.get()) {
    // The stage state is shared, so requests and numbers already on it are dropped here; a set
    // flag would otherwise act on the box at its first update.
    j->TalkClose = j->TalkDisable = false;
    j->GetTalkNumber = j->TotalTalkNumber = 0;
  }
}

void TalkBox::update() {
  Judgement* j = Judgement::instance.get();
  if (!j) return;
  // Each handler clears its own flag, so one request is acted on once and not again every frame.
  if (j->TalkDisable) Disbox();
  if (j->TalkClose) CloseBox();
}

void TalkBox::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("TalkCollider")) return;
  // The box turns on at the contact, but its line arrives only with `StartBox`. Until then it
  // shows the text it last held, which is empty after `Disbox`.
  if (GameObject* box = TextBox.get()) box->set_active(true);
  start_routine(open_after_contacts());
  engine().log().info("대사창 쳤다", game_object());
}

Routine TalkBox::open_after_contacts() {
  // Started from a contact: this resumes once the rest of the step's contacts, the marker's among them, are in.
  co_await next_physics_step();
  StartBox();
}

void TalkBox::StartBox() {
  play(TextBox.get(), "dialogpop");
  Judgement* j = Judgement::instance.get();
  if (!j) return;
  // The character is found on start; one spawned later (the stage makes it as it starts) is looked up again.
  if (!chanumber)
    if (GameObject* o = engine().find("CharacterInfo")) chanumber = o->get_component<stage::CharacterInfo>();
  const stage::CharacterInfo* c = chanumber.get();
  // With a `charanumber` of 100 and a marker number of 3 the sum is 103, looked up under the key
  // "103". Without a character the offset is 0 and the marker's number is used alone.
  // `GetTalkNumber` is not reset here, so a further contact with no new number shows the same line
  // again.
  j->TotalTalkNumber = (c ? c->charanumber : 0) + j->GetTalkNumber;
  Talk = line(j->TotalTalkNumber);
  show(exitText, Talk);
}

void TalkBox::CloseBox() {
  // Only the animation starts here; the box stays active and keeps its text until `Disbox` hides
  // it and empties the text.
  play(TextBox.get(), "dialogclose");
  if (Judgement* j = Judgement::instance.get()) j->TalkClose = false;
}

void TalkBox::Disbox() {
  if (GameObject* box = TextBox.get()) box->set_active(false);
  show(exitText, "");
  if (Judgement* j = Judgement::instance.get()) j->TalkDisable = false;
}

void TalkCollider::reflect(Reflect<TalkCollider>& r) {
  r.name("TalkCollider").field("TalkNumber", &TalkCollider::TalkNumber).field("EmoNumber", &TalkCollider::EmoNumber);
}

void TalkCollider::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Charainfo")) return;
  if (Judgement* j = Judgement::instance.get()) {
    // The number and the expression are stored together, replacing any earlier ones. An
    // `EmoNumber` of 0 leaves the portrait as it is, because `Portraint` takes 0 as no request.
    j->GetTalkNumber = TalkNumber;
    j->emotion = EmoNumber;
  }
}

void TalkClose::reflect(Reflect<TalkClose>& r) { r.name("TalkClose").routine("Close", &TalkClose::Close); }

void TalkClose::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  engine().log().info("Dialog close", game_object());
  start_routine(Close());
}

Routine TalkClose::Close() {
  // The state is held as a `Ref` and resolved again after each wait, because a raw pointer taken
  // before a wait could outlive its object.
  Ref<Judgement> state = Judgement::instance.ref();
  if (Judgement* j = state.get()) j->TalkClose = true;
  // Counted from the contact, the animation is requested at 0 s, the hiding at about 0.2 s, and
  // the marker is destroyed at about 0.4 s. Destruction comes last because the marker's own
  // routine still has the second flag to set.
  co_await wait_real_seconds(0.2);
  if (Judgement* j = state.get()) j->TalkDisable = true;
  co_await wait_real_seconds(0.2);
  engine().destroy(&game_object());
}

// --- The non-player character's box

void NPCBox::reflect(Reflect<NPCBox>& r) {
  r.name("NPCBox")
      .field("exitText", &NPCBox::exitText)
      .field("TextBox", &NPCBox::TextBox)
      .routine("StartTalk", &NPCBox::StartTalk)
      .routine("Close", &NPCBox::Close)
      .routine("Disable", &NPCBox::Disable);
}

void NPCBox::start() {
  chanumber = 0;
  if (Judgement* j = Judgement::instance.get()) {
    j->NPCClose = j->NPCDisable = false;
    j->GetNPCNumber = j->TotalNPCNumber = 0;
  }
}

void NPCBox::update() {
  Judgement* j = Judgement::instance.get();
  if (!j) return;
  // `NPCDisable` stays set until `Disable` finishes, over half a second later. Without the check
  // on `disabling_`, every frame in between would start another copy.
  if (j->NPCDisable && !engine().scheduler().is_running(disabling_)) disabling_ = start_routine(Disable());
  // The close request stays set until the routine plays the animation at the end of this frame: one a frame.
  if (j->NPCClose) start_routine(Close());
}

void NPCBox::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("NPCcollider")) return;
  if (GameObject* box = TextBox.get()) box->set_active(true);
  start_routine(StartTalk());
  engine().log().info("npc 쳤다", game_object());
}

Routine NPCBox::StartTalk() {
  // The pause gives an `NPCcollider` touched at about the same time a chance to store its number
  // before it is read below.
  co_await wait_real_seconds(0.1);
  play(TextBox.get(), "dialogpop");
  Ref<Judgement> state = Judgement::instance.ref();
  if (Judgement* j = state.get()) {
    j->TotalNPCNumber = chanumber + j->GetNPCNumber;
    Talk = line(j->TotalNPCNumber);
    show(exitText, Talk);
  }
  // After this second the number is forgotten, so a later contact with no fresh number looks up
  // the key "0", whereas the player's box would repeat its last line.
  co_await wait_real_seconds(1);
  if (Judgement* j = state.get()) j->GetNPCNumber = j->TotalNPCNumber = 0;  // the text stays on the box
}

Routine NPCBox::Close() {
  co_await end_of_frame();
  play(TextBox.get(), "dialogclose");
  if (Judgement* j = Judgement::instance.get()) j->NPCClose = false;
}

Routine NPCBox::Disable() {
  // `NPCClose` raises the flag about 0.2 s after its contact, so with this wait the box disappears
  // at roughly 0.7 s. By then the marker is gone, which does no harm because this routine was
  // started by the box.
  co_await wait_real_seconds(0.5);
  if (GameObject* box = TextBox.get()) box->set_active(false);
  co_await end_of_frame();
  show(exitText, "");
  if (Judgement* j = Judgement::instance.get()) j->NPCDisable = false;
}

void NPCcollider::reflect(Reflect<NPCcollider>& r) {
  r.name("NPCcollider").field("TalkNumber", &NPCcollider::TalkNumber).field("EmoNumber", &NPCcollider::EmoNumber);
}

void NPCcollider::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("NPC")) return;
  engine().log().info("npc too", game_object());
  if (Judgement* j = Judgement::instance.get()) {
    j->GetNPCNumber = TalkNumber;
    j->emotion = EmoNumber;
  }
  // The marker can go at once: its numbers are already copied to the stage state, where the box
  // reads them later.
  engine().destroy(&game_object());
}

void NPCClose::reflect(Reflect<NPCClose>& r) { r.name("NPCClose").routine("Close", &NPCClose::Close); }

void NPCClose::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("NPC")) return;
  engine().log().info("npc Dialog close", game_object());
  start_routine(Close());
}

Routine NPCClose::Close() {
  Ref<Judgement> state = Judgement::instance.ref();
  if (Judgement* j = state.get()) j->NPCClose = true;
  co_await wait_real_seconds(0.2);
  if (Judgement* j = state.get()) j->NPCDisable = true;
  co_await wait_real_seconds(0.2);
  engine().destroy(&game_object());
}

// --- Portrait and mouth

void Portraint::reflect(Reflect<Portraint>& r) {
  r.name("Portraint")
      .field("Emotion", &Portraint::Emotion)
      .field("Cast", &Portraint::Cast)
      .operation("EmotionPlay", &Portraint::EmotionPlay);
}

void Portraint::start() {
  if (Cast.empty()) return;
  const int character = static_cast<int>(player::UserDataManager::Instance().User().CurrentCharacter);
  if (character < 0 || character >= player::kCharacterCount) return;  // nobody chosen: the scene's pictures stay
  // Folders count from 1 and the stored character from 0: character 2 with a picture named "smile"
  // loads `Cast` + "/Chara_3/smile".
  const std::string folder = Cast + "/Chara_" + std::to_string(character + 1) + "/";
  for (auto& picture : Emotion) {
    std::string error;
    auto own = engine().resources().load<Sprite>(folder + picture.name(), &error);
    if (own)
      picture = own;
    else  // a character without this expression keeps the scene's picture rather than showing none
      engine().log().warning(fmt::format("Portraint: no picture {}{} ({})", folder, picture.name(), error),
                             game_object());
  }
  // This follows the loop so that the first picture shown is already the character's own. With
  // `Cast` empty the method has returned earlier and the image keeps its scene sprite.
  if (auto* image = game_object().get_component<Image>(); image && !Emotion.empty()) image->sprite = Emotion[0];
}

void Portraint::update() {
  Judgement* j = Judgement::instance.get();
  if (!j || j->emotion == 0) return;
  EmotionPlay();
  // Clearing the shared value means one request serves one portrait: the first `Portraint` to
  // update takes it, and others then find 0.
  j->emotion = 0;
}

void Portraint::EmotionPlay() {
  Judgement* j = Judgement::instance.get();
  auto* image = game_object().get_component<Image>();
  if (!j || !image) return;
  // A number outside the pictures changes nothing; the caller clears the request either way.
  if (j->emotion >= 1 && static_cast<size_t>(j->emotion) <= Emotion.size()) image->sprite = Emotion[j->emotion - 1];
}

void PortraitMouse::reflect(Reflect<PortraitMouse>& r) {
  r.name("PortraitMouse")
      .field("Mu", &PortraitMouse::Mu)
      .field("Hi", &PortraitMouse::Hi)
      .field("No", &PortraitMouse::No)
      .field("Ae", &PortraitMouse::Ae)
      .field("Lak", &PortraitMouse::Lak)
      .field("Tuk", &PortraitMouse::Tuk)
      .field("Huk", &PortraitMouse::Huk)
      .field("Chu", &PortraitMouse::Chu)
      .field("Chutwo", &PortraitMouse::Chutwo);
}

void PortraitMouse::update() {
  Judgement* j = Judgement::instance.get();
  auto* image = game_object().get_component<Image>();
  if (!j || !image) return;
  // The order of this array is the meaning of `mouse`: 0 picks `Mu`, 3 picks `Ae`, 8 picks
  // `Chutwo`. Reordering it changes the shapes shown. A value outside 0 to 8 falls back to `Mu`.
  const Resource<Sprite>* shapes[] = {&Mu, &Hi, &No, &Ae, &Lak, &Tuk, &Huk, &Chu, &Chutwo};
  const int m = j->mouse;
  image->sprite = *shapes[m >= 0 && m <= 8 ? m : 0];
}

void TextGenerator::reflect(Reflect<TextGenerator>& r) {
  r.name("TextGenerator").field("exittext", &TextGenerator::exittext).field("talknumber", &TextGenerator::talknumber);
}

void TextGenerator::start() {
  // The number is used as the key without any character offset, so 12 looks up "12".
  strings = line(talknumber);
  show(exittext, strings);
}

}  // namespace cadence::talk
