/*
 * Spawns notes at a fixed tempo, moves them each frame and, when Space is pressed, judges one by
 * the x range it stands in. The spawner looks for the judge on its own object and shares
 * boxNoteList with it: a spawned note is appended, a judged one is taken out, and one leaving the
 * spawner's trigger is removed and destroyed. A rising `judged` count tells the verdict text that
 * there is something new to show.
 */
#include "stage/note_timing.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/tween/tweens.h"

namespace cadence::stage {

void NoteManager::reflect(Reflect<NoteManager>& r) {
  r.name("NoteManager")
      .field("bpm", &NoteManager::bpm)
      .field("tfNoteAppear", &NoteManager::tfNoteAppear)
      .field("goNote", &NoteManager::goNote);
}

void NoteManager::start() { theTimingManager = game_object().get_component<TimingManager>(); }

void NoteManager::update() {
  if (stopped_) return;
  if (bpm <= 0) {
    // 60 ÷ bpm would be no interval at all, or a negative one: a note every frame for ever.
    engine().log().error(fmt::format("NoteManager.bpm: {} is not a tempo; no notes are spawned", bpm),
                         game_object());
    stopped_ = true;
    return;
  }
  currentTime += engine().time().delta();
  // At 120 bpm the interval is 0.5 s; a frame that brings currentTime to 0.52 spawns a note and
  // leaves 0.02.
  const double interval = 60.0 / bpm;
  if (currentTime < interval) return;
  currentTime -= interval;  // one note a frame at most; the rest of the time carries over
  // The interval is already spent here, so a missing template skips notes instead of piling up a
  // backlog.
  if (!goNote) return;
  Vec3 at = tfNoteAppear ? tfNoteAppear->transform().position() : transform().position();
  GameObject* made = engine().instantiate(*goNote, at, Quat{}, &game_object());
  if (!made) return;
  made->transform().set_local_scale({1, 1, 0});
  if (TimingManager* t = theTimingManager.get()) t->boxNoteList.push_back(made);
}

void NoteManager::on_trigger_exit_2d(Collider2D& other) {
  GameObject& o = other.game_object();
  if (!o.compare_tag("Note")) return;
  // Empty references are swept out along with this note. A judged note is no longer in the list
  // but is still destroyed below when it leaves, since HideNote() just turns off its image.
  if (TimingManager* t = theTimingManager.get())
    std::erase_if(t->boxNoteList, [&](const Ref<GameObject>& n) { return n.get() == &o || !n; });
  engine().destroy(&o);
}

void TimingManager::reflect(Reflect<TimingManager>& r) {
  r.name("TimingManager")
      .field("center", &TimingManager::center)
      .field("timingRect", &TimingManager::timingRect)
      .operation("CheckTiming", &TimingManager::CheckTiming);
}

void TimingManager::start() {
  const float cx = center ? center->transform().local_position().x : 0;
  timingBoxs.clear();
  for (const auto& r : timingRect) {
    // A missing rectangle keeps its place as a zero-width range, so later indexes still match
    // their verdicts. A centre at 0 and a width of 100 give -50 to 50, both ends included.
    const float half = r ? r->size().x / 2 : 0;
    timingBoxs.push_back({cx - half, cx + half});
  }
}

// The first listed note that lies in any range wins, even if a later one is nearer the centre.
// Ranges are tried in order, so nested ones must go from narrow to wide: with ±10 then ±30, x 20
// gives index 1, while in the reverse order x 5 would already match the wide one.
void TimingManager::CheckTiming() {
  static const char* const verdicts[] = {"ppppPerfect", "ccccCool", "ggggGood", "bbbbBad"};
  for (size_t i = 0; i < boxNoteList.size(); ++i) {
    GameObject* n = boxNoteList[i].get();
    if (!n) continue;  // destroyed by other means
    const float x = n->transform().local_position().x;
    for (size_t j = 0; j < timingBoxs.size(); ++j) {
      if (x < timingBoxs[j].first || x > timingBoxs[j].second) continue;
      if (auto* note = n->get_component<Note>()) note->HideNote();
      boxNoteList.erase(boxNoteList.begin() + static_cast<std::ptrdiff_t>(i));
      lastVerdict = j < std::size(verdicts) ? verdicts[j] : "";
      lastBox = static_cast<int>(j);
      if (!lastVerdict.empty()) engine().log().info(lastVerdict, game_object());
      ++judged;
      return;
    }
  }
  // A press with no note in range, or with an empty list, counts as judged too; a note that slides
  // by without a press does not.
  lastVerdict = "Miss";
  lastBox = -1;
  ++judged;
  engine().log().info("Miss", game_object());
}

void Note::reflect(Reflect<Note>& r) {
  r.name("Note").field("noteSpeed", &Note::noteSpeed).operation("HideNote", &Note::HideNote);
}

void Note::start() { noteImage = game_object().get_component<Image>(); }

void Note::update() {
  Vec3 p = transform().local_position();
  p.x += noteSpeed * engine().time().delta();
  transform().set_local_position(p);
}

void Note::HideNote() {
  if (Image* i = noteImage.get()) i->set_enabled(false);
}

void CenterFlame::reflect(Reflect<CenterFlame>& r) { r.name("CenterFlame"); }

void CenterFlame::start() { myAudio = game_object().get_component<AudioSource>(); }

void CenterFlame::on_trigger_enter_2d(Collider2D& other) {
  if (!other.game_object().compare_tag("Note") || musicStart) return;
  if (AudioSource* a = myAudio.get()) a->play();
  // Set on the first note even without an audio source, so later notes leave the music alone.
  musicStart = true;
}

void PlayerController::reflect(Reflect<PlayerController>& r) { r.name("PlayerController"); }

void PlayerController::start() { theTimingManager = engine().find_object_of_type<TimingManager>(); }

void PlayerController::update() {
  if (!engine().input().key_down(Key::Space)) return;
  if (TimingManager* t = theTimingManager.get()) t->CheckTiming();
}

void RectFollower::late_update() {
  const Vec3 p = game_object().transform().local_position();
  ensure_rect_transform(game_object()).anchored_position = {p.x, p.y};
}

void VerdictText::reflect(Reflect<VerdictText>& r) {
  r.name("VerdictText")
      .field("timing", &VerdictText::timing)
      .field("words", &VerdictText::words)
      .field("punch", &VerdictText::punch);
}

void VerdictText::update() {
  TimingManager* t = timing.get();
  Text* text = game_object().get_component<Text>();
  // Comparing counts rather than words lets two equal verdicts in a row each punch the text.
  if (!t || !text || t->judged == shown_) return;
  shown_ = t->judged;
  // The log's verdicts carry a marker for reading the log; the screen shows the plain word. A box past the
  // listed words shows what the log has (nothing, for a box past the fourth).
  const size_t boxes = words.empty() ? 0 : words.size() - 1;
  // The last word stands for a miss: with five words, boxes 0 to 3 use the first four and a
  // lastBox of -1 shows the fifth.
  if (!words.empty() && t->lastBox < 0) {
    text->text = words.back();
  } else if (t->lastBox >= 0 && static_cast<size_t>(t->lastBox) < boxes) {
    text->text = words[static_cast<size_t>(t->lastBox)];
  } else {
    text->text = t->lastVerdict;
  }
  if (punch > 0 && !text->text.empty()) {
    engine().tweens().kill(game_object());  // a punch still swinging would start the next one off its rest
    game_object().transform().set_local_scale({1, 1, 1});
    engine().tweens().punch_scale(game_object(), {punch, punch, 0}, 0.25f, 6, 0.5f);
  }
}

}  // namespace cadence::stage
