// The character shop: `ShopSys` (the process-wide access to the ownership flags and the cards' refresh request),
// the take handlers of the nine characters, the cards (`BuyActive`, `CharaShop`), the screen's tabs and gauges
// (`ShopSwitch`) and the pop-up that can be put away for 48 hours (`ShopPopup`).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/singleton.h"
#include "engine/ui/selectable.h"

namespace cadence::shop {

class ShopSys : public Component {
 public:
  static void reflect(Reflect<ShopSys>& r);
  static inline Singleton<ShopSys> instance;

  // Set when ownership changes in the shop; the cards refresh on the next frame and clear it.
  bool Reboot = false;

  // Character n's ownership flag (1 to 9), through the live record (made fresh when there is none).
  static bool owned(int n);
  static void set_owned(int n, bool value);

  void awake() override;
};

// Shows gauge segment i exactly when i is below `value`.
void show_gauge(const std::vector<Ref<GameObject>>& segments, int value);
// Shows entry i of each list exactly when i is `index`.
void show_only(const std::vector<Ref<GameObject>>& objects, int index);
// Makes a widget usable or not, and shows which: its own picture is drawn in full colour when usable and with
// `locked` laid over it when not (a palette or a character the player does not own yet).
void set_usable(Selectable& widget, bool usable, Color locked);
// Makes a row of character tabs behave as one choice. Each tab's own calls (its character, gauges) run from its
// value event when it comes on; the tab it replaces goes off quietly, so its calls do not run after and undo the
// choice; and the tab on show cannot be switched off, only replaced.
void bind_tabs(const std::array<Ref<Toggle>, 9>& tabs);

class ShopSwitch : public Component {
 public:
  static void reflect(Reflect<ShopSwitch>& r);

  bool Startshop = false;
  bool click = false;
  std::vector<Ref<GameObject>> Sprites, Selected, purchased, Preview;
  std::vector<Ref<GameObject>> LifeGauge, AutoGauge, RangeGauge;
  int ButtonNumber = 0, LifeNumber = 0, AutoNumber = 0, RangeNumber = 0;
  std::array<Ref<Toggle>, 9> Char{};
  std::array<Ref<Button>, 9> chara{};

  void start() override;
  void clicked() { click = !click; }
  void setnumber(int a);
  // The take buttons are usable only while their character is not owned, for all nine characters.
  void ButtonUpdate();
  void CharaUpdate();
  void SetLife(int b);
  void SetAuto(int c);
  void SetRange(int d);
};

class BuyActive : public Component {
 public:
  static void reflect(Reflect<BuyActive>& r);

  int CharaName = 1;
  Ref<GameObject> Buy, Purchased, OnEff;
  Ref<ShopSwitch> shopswitch;

  void on_enable() override { Reflesh(); }
  void Reflesh();
};

class CharaShop : public Component {
 public:
  static void reflect(Reflect<CharaShop>& r);

  std::vector<Ref<BuyActive>> _btnActives;

  void FindButtonActive();
  void start() override { FindButtonActive(); }
  void update() override;
};

// The card of a character the shop cannot hand out (the first comes from the first character choice).
class CharaBase : public Component {
 public:
  static void reflect(Reflect<CharaBase>& r);
  virtual void Paid() {}
};

// The take handler of character N (2 to 9): marks it owned, asks the cards to refresh and shows its marker.
// The record is not saved here; the shop's save button or the next writer saves it.
template <int N>
class CharaTake : public CharaBase {
 public:
  static void reflect(Reflect<CharaTake>& r);
  Ref<GameObject> Buyed;
  void Paid() override;
};

using Chara_01 = CharaBase;
using Chara_02 = CharaTake<2>;
using Chara_03 = CharaTake<3>;
using Chara_04 = CharaTake<4>;
using Chara_05 = CharaTake<5>;
using Chara_06 = CharaTake<6>;
using Chara_07 = CharaTake<7>;
using Chara_08 = CharaTake<8>;
using Chara_09 = CharaTake<9>;

// The shop's pop-up. "No pop-up for a while" stores the moment under settings key "24" as ISO-8601 UTC, and
// the pop-up stays away until two whole days have passed; a value that does not read, or lies in the future
// (a clock set back, a hand-edited file), shows it again.
class ShopPopup : public Component {
 public:
  static void reflect(Reflect<ShopPopup>& r);
  static constexpr const char* kKey = "24";

  Ref<GameObject> ShopPop;
  std::string Today;

  void start() override;
  void NoPopTwentyFour();
};

}  // namespace cadence::shop
