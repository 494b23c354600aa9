/*
 * Turns a character number or a skin list position into the matching flag of the live user record,
 * answering false where the record has no such entry.
 */
#include "shop/ownership.h"

#include <fmt/format.h>

#include "engine/engine.h"

namespace cadence::shop {

using player::UserDataManager;

bool* character_flag(player::UserData& r, int n) {
  // The order of the pointers is the numbering: n picks entry n − 1, so 3 gives Chara03.
  bool* flags[] = {&r.Chara01, &r.Chara02, &r.Chara03, &r.Chara04, &r.Chara05,
                   &r.Chara06, &r.Chara07, &r.Chara08, &r.Chara09};
  return n >= 1 && n <= player::kCharacterCount ? flags[n - 1] : nullptr;
}

bool character_owned(int n) {
  bool* f = character_flag(UserDataManager::Instance().User(), n);
  return f && *f;
}

bool SkinOwnership::owned(int position, const GameObject& who) {
  // Looked up afresh on each call, so an unlock shows at the next question.
  const auto& list = UserDataManager::Instance().User().SkinOpenList;
  if (position >= 0 && static_cast<size_t>(position) < list.size()) return list[position].IsUnlock;
  if (!warned_) {
    warned_ = true;
    engine().log().warning(fmt::format("the record's skin list has {} entries, none at position {}: counted as not "
                                       "owned (no skin table received yet?)",
                                       list.size(), position),
                           who);
  }
  return false;
}

}  // namespace cadence::shop
