// A headless engine with the selection state and a record of the account (so saves reach a counting saver),
// for the shop screens' tests.
#pragma once

#include <memory>
#include <string_view>

#include "engine/ui/selectable.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "shop/ownership.h"
#include "test_engine.h"

namespace cadence::shop::testing {

using player::CharaMgr;
using player::UserData;
using player::UserDataManager;

class ShopFixture {
 public:
  ShopFixture() {
    e->create_object("CharaMgr").add_component<CharaMgr>();
    UserDataManager::Instance().User();  // made first: a fresh record starts as Local
    UserDataManager::Instance().set_record_origin(player::RecordOrigin::Account);
    UserDataManager::set_saver([this](const std::string& fn, const nlohmann::json&) {
      if (fn == "UserDataSave") ++saves;
    });
  }
  ~ShopFixture() { UserDataManager::set_saver(nullptr); }

  UserData& record() { return UserDataManager::Instance().User(); }
  CharaMgr& mgr() { return *CharaMgr::instance; }
  // A skin list of 45 entries owning exactly `owned`.
  void own_skins(std::initializer_list<int> owned, int count = 45) {
    auto& list = record().SkinOpenList;
    list.assign(count, {});
    for (int i = 0; i < count; ++i) list[i].ID = "skin" + std::to_string(i);
    for (int i : owned) list[i].IsUnlock = true;
  }
  GameObject& object(std::string name, GameObject* parent = nullptr) {
    return e->create_object(std::move(name), parent);
  }
  // Whether a line of the log holds `part`.
  bool logged(std::string_view part) {
    for (const std::string& t : e.log().texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  Button& button(std::string name) { return object(std::move(name)).add_component<Button>(); }

  cadence::testing::TestEngine e;
  int saves = 0;
};

}  // namespace cadence::shop::testing
