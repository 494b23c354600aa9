/*
 * Passes a story choice between screens through one shared number, `ChooseStory` on `CharaMgr`.
 * `StartStory` writes it from a button, and `DialogMusicInfo` reads it once as it starts, so a
 * choice made after that does not change the caption. `Required` works apart from this: it counts
 * owned characters and opens or shuts its own button.
 */
#include "talk/story_select.h"

#include <fmt/format.h>

#include "player/chara_mgr.h"
#include "shop/character_shop.h"

namespace cadence::talk {

using player::CharaMgr;

void StorySelect::reflect(Reflect<StorySelect>& r) {
  r.name("StorySelect").operation("StartStory", &StorySelect::StartStory);
}

void StorySelect::StartStory(int Storynumber) {
  engine().log().info("Click!!!", game_object());
  if (CharaMgr* m = CharaMgr::instance.get()) m->ChooseStory = Storynumber;
}

void Required::reflect(Reflect<Required>& r) {
  r.name("Required").field("MaxChara", &Required::MaxChara).field("Locked", &Required::Locked);
  // Each array slot is exposed as a field of its own, counted from 1: slot 0 is "REQ_Chara01",
  // slot 8 is "REQ_Chara09".
  for (size_t i = 0; i < 9; ++i) r.field(fmt::format("REQ_Chara0{}", i + 1), &Required::REQ_Chara, i);
  r.operation("RequiredStart", &Required::RequiredStart).operation("Result", &Required::Result);
}

void Required::start() {
  if (Button* b = game_object().get_component<Button>()) button = *b;
  RequiredStart();
}

void Required::RequiredStart() {
  maximum_ = 0;
  // Characters count from 1 and flags from 0, so n = 3 pairs `REQ_Chara[2]` with `owned(3)`.
  for (int n = 1; n <= 9; ++n)
    if (REQ_Chara[n - 1] && shop::ShopSys::owned(n)) ++maximum_;
  Result();
}

void Required::Result() {
  // The test is equality: with three flags set and `MaxChara` 3, owning two of them leaves the
  // entry shut. No flags and `MaxChara` 0 leave it open.
  const bool open = MaxChara == maximum_;
  if (Button* b = button.get()) b->interactable = open;
  if (GameObject* l = Locked.get()) l->set_active(!open);
}

void DialogMusicInfo::reflect(Reflect<DialogMusicInfo>& r) {
  r.name("DialogMusicInfo")
      .field("DialogText", &DialogMusicInfo::DialogText)
      .field("episode1", &DialogMusicInfo::episode1)
      .field("episode2", &DialogMusicInfo::episode2)
      .field("episode3", &DialogMusicInfo::episode3)
      .field("episode4", &DialogMusicInfo::episode4)
      .field("episode5", &DialogMusicInfo::episode5)
      .field("episode101", &DialogMusicInfo::episode101)
      .field("episode102", &DialogMusicInfo::episode102)
      .field("episode103", &DialogMusicInfo::episode103)
      .field("chara1op", &DialogMusicInfo::chara1op)
      .field("chara2op", &DialogMusicInfo::chara2op)
      .field("chara3op", &DialogMusicInfo::chara3op);
}

const std::string* DialogMusicInfo::caption(int story) const {
  const std::string* episodes[] = {&episode1, &episode2, &episode3, &episode4, &episode5};
  const std::string* followups[] = {&episode101, &episode102, &episode103};
  const std::string* openings[] = {&chara1op, &chara2op, &chara3op};
  // Each range is shifted to a zero-based index, so 103 reads `followups[2]`. Numbers between the
  // ranges, such as 6, give null, and `start` then keeps the scene's text.
  if (story >= 1 && story <= 5) return episodes[story - 1];
  if (story >= 101 && story <= 103) return followups[story - 101];
  if (story >= 201 && story <= 203) return openings[story - 201];
  return nullptr;
}

void DialogMusicInfo::start() {
  CharaMgr* m = CharaMgr::instance.get();
  Text* t = DialogText.get();
  if (!m || !t) return;
  if (const std::string* c = caption(m->ChooseStory)) t->text = *c;
}

}  // namespace cadence::talk
