/*
 * Puts the consent question to the player and applies two settings of the screen, the button
 * layout and the picture shape. `GDPRPOPUP` runs its check half a second after `start()`, and if
 * an answer is needed it opens the pop-up and stops the game clock, which the answer handlers set
 * going again. Consent and layout live in `OptionMgr`, so they outlast these components.
 * `ButtonChoose` and `CameraResolution` work once, in `start()`, and do not follow later changes.
 */
#include "options/consent.h"

#include "engine/engine.h"
#include "engine/game_object_impl.h"
#include "options/localizing_manager.h"
#include "options/option_mgr.h"

namespace cadence::options {

void GDPRPOPUP::reflect(Reflect<GDPRPOPUP>& r) {
  r.name("GDPRPOPUP")
      .field("GDPRPOP", &GDPRPOPUP::GDPRPOP)
      .field("contactUrl", &GDPRPOPUP::contactUrl)
      .operation("GDPRcheck", &GDPRPOPUP::GDPRcheck)
      .operation("GDPRpopup", &GDPRPOPUP::GDPRpopup)
      .operation("GDPRgetAgree", &GDPRPOPUP::GDPRgetAgree)
      .operation("GDPRgetDisagree", &GDPRPOPUP::GDPRgetDisagree)
      .operation("ContactUs", &GDPRPOPUP::ContactUs);
}

void GDPRPOPUP::awake() { instance.claim(*this, SecondInstance::KeepUnregistered); }

void GDPRPOPUP::start() { invoke("GDPRcheck", 0.5f); }

void GDPRPOPUP::GDPRcheck() {
  using formats::SystemLanguage;
  OptionMgr* options = OptionMgr::instance.get();
  if (!options) {
    engine().log().error("GDPRPOPUP: no OptionMgr to hold the answer", game_object());
    return;
  }
  // Players in these languages' regions are not asked.
  switch (LocalizingManager::Instance().current_language()) {
    case SystemLanguage::Korean:
    case SystemLanguage::Japanese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional:
    case SystemLanguage::Vietnamese:
    case SystemLanguage::Thai:
    case SystemLanguage::Indonesian: return;
    default: break;
  }
  // Only agreement ends the asking. A refusal is stored as false, the same value that leads to the
  // question here, so a player who refused is asked again at the next check.
  if (options->GDPRagree) return;
  GDPRpopup();
  // Has to follow `GDPRpopup()`, which sets the time scale to 1; in the other order the game would
  // run on behind the pop-up.
  engine().time().set_time_scale(0);  // the game stands still until the player answers
}

// Called on its own, this opens the pop-up whatever the language or the stored answer, and leaves
// the game running. `GDPRuser` is set in memory only; nothing is saved here.
void GDPRPOPUP::GDPRpopup() {
  if (OptionMgr* options = OptionMgr::instance.get()) options->GDPRuser = true;
  if (GDPRPOP) GDPRPOP->set_active(true);
  engine().time().set_time_scale(1);
}

void GDPRPOPUP::GDPRgetAgree() {
  if (OptionMgr* options = OptionMgr::instance.get()) {
    options->GDPRagree = true;
    options->SaveOption();
  }
  if (GDPRPOP) GDPRPOP->set_active(false);
  engine().time().set_time_scale(1);
}

void GDPRPOPUP::GDPRgetDisagree() {
  if (OptionMgr* options = OptionMgr::instance.get()) {
    options->GDPRagree = false;
    // The refusal is saved before `quit()`, while the game is still running.
    options->SaveOption();
  }
  engine().time().set_time_scale(1);
  engine().app().quit();
}

void GDPRPOPUP::ContactUs() {
  // `rfind` with position 0 can match only at the very start, so this is a prefix test. It is
  // case-sensitive, and an empty address fails it too.
  if (contactUrl.rfind("https://", 0) != 0) {
    engine().log().warning("GDPRPOPUP: contactUrl \"" + contactUrl + "\" is not an https address; not opened",
                           game_object());
    return;
  }
  engine().app().open_url(contactUrl);
}

void ButtonChoose::reflect(Reflect<ButtonChoose>& r) { r.name("ButtonChoose").field("ButtonSet", &ButtonChoose::ButtonSet); }

// Switches one layout on and none off, so the objects in `ButtonSet` should start inactive. With
// three layouts the valid values are 0 to 2, and a stored 3 becomes 0.
void ButtonChoose::start() {
  OptionMgr* options = OptionMgr::instance.get();
  if (!options || ButtonSet.empty()) return;
  // A stored layout this screen does not have (or a negative one) falls back to the first and is forgotten.
  if (options->Button < 0 || options->Button >= static_cast<int>(ButtonSet.size())) options->Button = 0;
  if (GameObject* shown = ButtonSet[static_cast<size_t>(options->Button)].get()) shown->set_active(true);
}

void CameraResolution::reflect(Reflect<CameraResolution>& r) { r.name("CameraResolution"); }

void CameraResolution::start() {
  Camera* camera = game_object().get_component<Camera>();
  if (!camera) {
    engine().log().error("CameraResolution: no camera on this object", game_object());
    return;
  }
  const Application& app = engine().app();
  if (app.screen_width <= 0 || app.screen_height <= 0) return;
  // How much wider than 4:3 the screen is. 1920x1080 gives about 1.333, so the view is 0.75 wide
  // and starts at x = 0.125, with a band on each side. 1080x1920 gives about 0.422, which becomes
  // the height, with y about 0.289. Exactly 4:3 fills the screen.
  const float r = (static_cast<float>(app.screen_width) / static_cast<float>(app.screen_height)) / 1.3333334f;
  Rect v{0, 0, 1, 1};
  if (r < 1) {
    v.height = r;
    v.y = (1 - r) / 2;
  } else {
    v.width = 1 / r;
    v.x = (1 - 1 / r) / 2;
  }
  camera->viewport_rect = v;
  camera->clear_screen_first = true;  // the bands stay black
  camera->screen_clear_color = {0, 0, 0, 1};
}

}  // namespace cadence::options
