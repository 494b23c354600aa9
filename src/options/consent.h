// The data-protection consent pop-up (GDPRPOPUP), the chooser that shows the stored control-button layout
// (ButtonChoose), and the camera fitter that letterboxes a 4:3 picture (CameraResolution).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/routine.h"
#include "engine/singleton.h"

namespace cadence::options {

// The data-protection consent pop-up: agreeing stores consent, refusing stores the refusal and quits.
class GDPRPOPUP : public Component {
 public:
  static void reflect(Reflect<GDPRPOPUP>& r);
  // The first to wake; a later one stays alive but unregistered.
  static inline Singleton<GDPRPOPUP> instance;

  Ref<GameObject> GDPRPOP;  // the pop-up
  // Where the contact button leads; only https addresses are opened.
  std::string contactUrl;

  void awake() override;
  void start() override;
  void on_destroy() override { instance.release(*this); }

  void GDPRcheck();
  void GDPRpopup();
  void GDPRgetAgree();
  void GDPRgetDisagree();
  void ContactUs();
};

// Shows the stored control-button layout, the first one when the stored value is unknown.
class ButtonChoose : public Component {
 public:
  static void reflect(Reflect<ButtonChoose>& r);
  std::vector<Ref<GameObject>> ButtonSet;  // one object per control-button layout
  void start() override;
};

// Fits the camera to a 4:3 picture with black bands on wider or narrower screens.
class CameraResolution : public Component {
 public:
  static void reflect(Reflect<CameraResolution>& r);
  void start() override;
};

}  // namespace cadence::options
