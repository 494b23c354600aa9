/*
 * Changes the pictures in the UIManager's background and foreground slots, at once or by a fade,
 * hides those slots, places and removes static images on the layers, and swaps an image between
 * two sprites. A node changing a slot claims it in a shared table keyed by the image's handle,
 * which ends another node's fade there, then records itself on the slot for saving. Its fade runs
 * as a routine, and the callback at the end gives the claim back and finishes the node if the
 * story is waiting. When replayed from a load, the nodes skip their fades and set the end state
 * directly.
 */
#include "story/staging/backgrounds.h"

#include <algorithm>
#include <functional>
#include <map>

#include "story/save/save_manager.h"
#include "story/ui_manager.h"

namespace cadence::story {

namespace {

constexpr float nominal_fade_time = 2;
const Color white{1, 1, 1, 1};
const Color black{0, 0, 0, 1};

// The node whose fade runs on each slot, by the slot image's handle.
struct HandleOrder {
  // The generation breaks ties, so a handle that reuses an old index is a different key from the
  // one before it.
  bool operator()(Handle a, Handle b) const {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
};
// An entry lasts from take_slot to release_slot. The node behind it can be gone by the time it is
// looked up, so the Ref has to be tested before use.
std::map<Handle, Ref<BackgroundSlotNode>, HandleOrder>& slot_owners() {
  static std::map<Handle, Ref<BackgroundSlotNode>, HandleOrder> owners;
  return owners;
}

// Alpha is forced to 1 because grey_channel compares the whole colour with opaque white or black;
// with another alpha the end test would not match.
void set_grey(Image& i, float v) { i.color = {v, v, v, 1}; }

// What a slot's fade moves: its grey (black up to the picture's own colours) or its alpha.
struct FadeChannel {
  void (*set)(Image&, float);
  bool (*at)(const Image&, bool top);  // whether it has reached its top (1) or its bottom (0)
};
const FadeChannel grey_channel{set_grey,
                               [](const Image& i, bool top) { return nearly_equal(i.color, top ? white : black); }};
// Moves alpha alone and leaves red, green and blue as they are. The exact comparison works because
// the clamp in fade_slot makes the last value exactly 0 or 1.
const FadeChannel alpha_channel{[](Image& i, float v) { i.set_alpha(v); },
                                [](const Image& i, bool top) { return i.color.a == (top ? 1.f : 0.f); }};

// A slot's fade: down to the bottom, then (the picture switched at the bottom) up to the top, or either ramp alone.
// Each ramp moves `step` per tick and waits as long; `done` runs at the end, unless the slot went away at the bottom.
Routine fade_slot(Ref<Image> slot, FadeChannel c, float step, bool down, bool up, Resource<Sprite> picture,
                  std::function<void()> done) {
  if (!slot) co_return;
  if (down) {
    float p = 0;
    // Tested before each tick, so a slot already at the bottom goes through without waiting. The
    // Ref is tested again after each wait because the image can be destroyed in between.
    while (slot && !c.at(*slot, false)) {
      // The value moves by step every step seconds, so a full ramp waits about one second whatever
      // the step: 0.02 gives about 50 ticks of 0.02 s, 0.01 about 100 ticks of 0.01 s.
      p += step;
      c.set(*slot, 1 - std::clamp(p, 0.f, 1.f));
      co_await wait_seconds(step);
    }
    if (up) {
      if (!slot) co_return;
      // The switch happens while the slot is black or fully transparent, so the change of picture
      // isn't seen. With only one ramp this is skipped, and the caller sets whatever picture is
      // needed.
      slot->sprite = picture;
      c.set(*slot, 0);
    }
  }
  if (up) {
    float p = 0;
    while (slot && !c.at(*slot, true)) {
      p += step;
      c.set(*slot, std::clamp(p, 0.f, 1.f));
      co_await wait_seconds(step);
    }
  }
  done();
}

}  // namespace

// --- Slots ----------------------------------------------------------------------------------------------------

void BackgroundSlotNode::reflect(Reflect<BackgroundSlotNode>& r) { r.name("BackgroundSlotNode").base<Node>(); }

// Makes this node the slot's owner. The other owner's entry and its slot_ are cleared before
// fade_taken_over, because that call can run the other node's Finish_Node, whose release_slot must
// then find nothing to do. Whatever slot this node held before is released ahead of the new claim,
// so a node owns at most one.
void BackgroundSlotNode::take_slot(Image& slot) {
  auto& owners = slot_owners();
  auto it = owners.find(slot.handle());
  if (it != owners.end()) {
    BackgroundSlotNode* other = it->second.get();
    owners.erase(it);
    if (other && other != this) {
      other->slot_ = {};
      other->fade_taken_over();
    }
  }
  release_slot();
  slot_ = slot.handle();
  owners[slot_] = this;
}

// Does nothing when no slot is held, so it can be called repeatedly. The entry is erased only if
// it still names this node; a later owner's claim stays.
void BackgroundSlotNode::release_slot() {
  if (slot_ == Handle{}) return;
  auto& owners = slot_owners();
  if (auto it = owners.find(slot_); it != owners.end() && it->second.get() == this) owners.erase(it);
  slot_ = {};
}

// Stops the fade where it stands, leaving the slot to the new owner. If the story was waiting for
// this fade, the node finishes now, since the end callback will no longer run; otherwise it has
// already finished and must not do so twice.
void BackgroundSlotNode::fade_taken_over() {
  stop_all_routines();
  if (waiting_for_fade_) {
    waiting_for_fade_ = false;
    Finish_Node();
  }
}

// Old records on the slot's object are deleted before the new one is set; the other way round, the
// deletion would be aimed at the new record too.
void BackgroundSlotNode::record(Image& slot) {
  SaveManager::DeleteSaveFeatures(&slot.game_object());
  SaveManager::SetSaveFeature(this, &slot.game_object());
}

// --- SetBackground --------------------------------------------------------------------------------------------

void SetBackground::reflect(Reflect<SetBackground>& r) {
  r.name("SetBackground")
      .base<BackgroundSlotNode>()
      .field("sprite", &SetBackground::sprite)
      .field("set_foreground", &SetBackground::set_foreground)
      .field("fade_out", &SetBackground::fade_out)
      .field("fade_in", &SetBackground::fade_in)
      .routine("Fade_In", &SetBackground::Fade_In)
      .routine("Fade_Out", &SetBackground::Fade_Out)
      .routine("Fade_Out_Then_In", &SetBackground::Fade_Out_Then_In);
}

// Null when there is no UIManager or it has no such image; callers must test for it.
Image* SetBackground::target() const {
  UIManager* ui = UIManager::ui_manager.get();
  if (!ui) return nullptr;
  return set_foreground ? ui->foreground.get() : ui->background.get();
}

void SetBackground::Run_Node() {
  stop_all_routines();  // run again (a load's replay, then its conversation): the new run's fade only
  Image* slot = target();
  if (!slot) {
    engine().log().error("SetBackground: the UIManager has no " + std::string(set_foreground ? "foreground" : "background") +
                             " image",
                         game_object());
    Finish_Node();
    return;
  }
  // A disable node may have switched the slot's object off earlier, so it is switched on before
  // anything is shown.
  slot->game_object().set_active(true);
  // Claimed before the slot is changed, so a fade still running from another node can't write over
  // the new state.
  take_slot(*slot);
  record(*slot);
  // A load rebuilds the slot as the fade left it, at once: the story goes on from where it was saved.
  if (executed_from_load && (fade_in || fade_out)) {
    if (fade_in) slot->sprite = sprite;
    // With fade_in the end state is the new picture in its own colours. With fade_out alone it is
    // the old picture at black, as the sprite isn't touched.
    slot->color = fade_in ? white : black;
    release_slot();
    Finish_Node();
    return;
  }
  if (fade_in || fade_out) {
    waiting_for_fade_ = true;
    if (fade_in && fade_out)
      start_routine(Fade_Out_Then_In(nominal_fade_time));
    else if (fade_in)
      start_routine(Fade_In(nominal_fade_time));
    else
      start_routine(Fade_Out(nominal_fade_time));
    return;
  }
  slot->sprite = sprite;
  // A previous fade-out may have left the slot black, so the colour is reset along with the
  // picture.
  slot->color = white;
  release_slot();
  Finish_Node();
}

// A single fade moves 1/100 of the nominal time per tick and waits as long; the two halves of out-then-in
// each take half of it.
Routine SetBackground::Fade_In(float T) {
  // The starting state is set here, when the function is called; the ramp itself is the routine
  // returned by fade_slot. With T at 2 the step is 0.02.
  Ref<Image> slot = target();
  if (slot) {
    slot->sprite = sprite;
    slot->color = black;
  }
  return fade_slot(slot, grey_channel, T / 100, false, true, sprite, [this] {
    engine().log().info("FADDE", game_object());
    waiting_for_fade_ = false;
    Finish_Node();
  });
}

Routine SetBackground::Fade_Out(float T) {
  Ref<Image> slot = target();
  // Starts from full brightness, so the ramp's first value, 0.98 at a step of 0.02, follows
  // without a jump. The picture stays and ends at black.
  if (slot) slot->color = white;
  return fade_slot(slot, grey_channel, T / 100, true, false, sprite, [this] {
    waiting_for_fade_ = false;
    Finish_Node();
  });
}

Routine SetBackground::Fade_Out_Then_In(float T) {
  Ref<Image> slot = target();
  if (slot) slot->color = white;
  // Both ramps run, each with a step of 2 / 2 / 100 = 0.01, and the new sprite goes in between
  // them.
  return fade_slot(slot, grey_channel, T / 2 / 100, true, true, sprite, [this] {
    waiting_for_fade_ = false;
    Finish_Node();
  });
}

// Also stops a fade cut short from outside, and gives up the claim so that no later node tries to
// take the slot from this one.
void SetBackground::Finish_Node() {
  waiting_for_fade_ = false;
  stop_all_routines();
  release_slot();
  Node::Finish_Node();
}

// --- SetBackgroundTransparent ---------------------------------------------------------------------------------

void SetBackgroundTransparent::reflect(Reflect<SetBackgroundTransparent>& r) {
  r.name("SetBackgroundTransparent")
      .base<SetBackground>()
      .field("wait_for_all_fading", &SetBackgroundTransparent::wait_for_all_fading)
      .routine("Fade_In_Alpha", &SetBackgroundTransparent::Fade_In_Alpha)
      .routine("Fade_Out_Alpha", &SetBackgroundTransparent::Fade_Out_Alpha)
      .routine("Fade_Out_Then_In_Alpha", &SetBackgroundTransparent::Fade_Out_Then_In_Alpha);
}

// Same order as SetBackground, but fading alpha, and the node may finish while its fade is still
// running.
void SetBackgroundTransparent::Run_Node() {
  stop_all_routines();
  Image* slot = target();
  if (!slot) {
    engine().log().error("SetBackgroundTransparent: the UIManager has no " +
                             std::string(set_foreground ? "foreground" : "background") + " image",
                         game_object());
    Finish_Node();
    return;
  }
  slot->game_object().set_active(true);
  take_slot(*slot);
  // Faded changes are recorded too: a load must not bring back the picture from before the fade.
  record(*slot);
  if (!fade_in && !fade_out) {
    slot->sprite = sprite;
    release_slot();
    Finish_Node();
    return;
  }
  if (executed_from_load) {
    if (fade_in) slot->sprite = sprite;
    slot->set_alpha(fade_in ? 1.f : 0.f);
    release_slot();
    Finish_Node();
    return;
  }
  // Tells fade_done and fade_taken_over whether finishing the node is still up to them.
  waiting_for_fade_ = wait_for_all_fading;
  if (fade_in && fade_out)
    start_routine(Fade_Out_Then_In_Alpha(nominal_fade_time));
  else if (fade_in)
    start_routine(Fade_In_Alpha(nominal_fade_time));
  else
    start_routine(Fade_Out_Alpha(nominal_fade_time));
  // The claim on the slot is kept until fade_done, so a later node that takes the slot can still
  // stop this fade.
  if (!wait_for_all_fading) Node::Finish_Node();  // the fade runs on, the story goes on
}

// Runs at the end of each alpha fade. The claim goes back in either case, but the node finishes
// here only if the story waited; otherwise Run_Node has already finished it.
void SetBackgroundTransparent::fade_done() {
  release_slot();
  if (waiting_for_fade_) {
    waiting_for_fade_ = false;
    Finish_Node();
  }
}

Routine SetBackgroundTransparent::Fade_In_Alpha(float T) {
  Ref<Image> slot = target();
  if (slot) {
    slot->sprite = sprite;
    slot->set_alpha(0);
  }
  return fade_slot(slot, alpha_channel, T / 100, false, true, sprite, [this] { fade_done(); });
}

Routine SetBackgroundTransparent::Fade_Out_Alpha(float T) {
  Ref<Image> slot = target();
  if (slot) slot->set_alpha(1);
  return fade_slot(slot, alpha_channel, T / 100, true, false, sprite, [this] { fade_done(); });
}

Routine SetBackgroundTransparent::Fade_Out_Then_In_Alpha(float T) {
  Ref<Image> slot = target();
  if (slot) slot->color = white;
  return fade_slot(slot, alpha_channel, T / 2 / 100, true, true, sprite, [this] { fade_done(); });
}

// Its fade may run on after the node finished (not waiting): finishing leaves it running.
void SetBackgroundTransparent::Finish_Node() {
  // Cleared so that a fade still running doesn't finish the node a second time through fade_done.
  waiting_for_fade_ = false;
  Node::Finish_Node();
}

// --- Disable nodes --------------------------------------------------------------------------------------------

void DisableBackgroundNode::reflect(Reflect<DisableBackgroundNode>& r) {
  r.name("DisableBackgroundNode").base<BackgroundSlotNode>();
}

void DisableForegroundNode::reflect(Reflect<DisableForegroundNode>& r) {
  r.name("DisableForegroundNode").base<BackgroundSlotNode>();
}

void BackgroundSlotNode::hide_slot(Image* slot) {
  if (slot) {
    // Claiming the slot stops another node's fade on it, and finishes that node if the story was
    // waiting for it. The claim is returned straight away because hiding has no fade of its own.
    take_slot(*slot);
    release_slot();
    record(*slot);
    slot->game_object().set_active(false);
  }
  Finish_Node();
}

void DisableBackgroundNode::Run_Node() {
  UIManager* ui = UIManager::ui_manager.get();
  hide_slot(ui ? ui->background.get() : nullptr);
}

void DisableForegroundNode::Run_Node() {
  UIManager* ui = UIManager::ui_manager.get();
  hide_slot(ui ? ui->foreground.get() : nullptr);
}

// --- StaticImageNode ------------------------------------------------------------------------------------------

void StaticImageNode::reflect(Reflect<StaticImageNode>& r) {
  r.name("StaticImageNode")
      .base<Node>()
      .field("image_action", &StaticImageNode::image_action)
      .field("image_to_place", &StaticImageNode::image_to_place)
      .field("place_in_foreground", &StaticImageNode::place_in_foreground)
      .field("size_option", &StaticImageNode::size_option)
      .field("custom_image_size", &StaticImageNode::custom_image_size)
      .field("image_coordinates", &StaticImageNode::image_coordinates)
      .field("fade_in_new_image", &StaticImageNode::fade_in_new_image)
      .field("fade_in_time", &StaticImageNode::fade_in_time)
      .field("image_to_delete", &StaticImageNode::image_to_delete)
      .field("fade_out_image", &StaticImageNode::fade_out_image)
      .field("fade_out_time", &StaticImageNode::fade_out_time)
      .operation("CreateImage", &StaticImageNode::CreateImage)
      .operation("DeleteImage", &StaticImageNode::DeleteImage);
}

// The part of the path after the last slash, or the whole path without one: "art/props/tree" gives
// "tree". CreateImage names the object by it, so image_to_delete must hold this short form for
// DeleteImage to find it.
std::string StaticImageNode::image_name(const Resource<Sprite>& sprite) {
  std::string p = sprite.path();
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Finishes straight after the action, so the story doesn't wait for a fade of the image.
void StaticImageNode::Run_Node() {
  if (image_action == Image_Action::create_image)
    CreateImage();
  else
    DeleteImage();
  Finish_Node();
}

void StaticImageNode::CreateImage() {
  if (!image_to_place) {
    engine().log().error("image_to_place is empty in StaticImageNode. Make sure to fill that field in.", game_object());
    return;
  }
  UIManager* ui = UIManager::ui_manager.get();
  GameObject* layer = ui ? (place_in_foreground ? ui->foreground_static_image_parent.get()
                                                : ui->background_static_image_parent.get())
                         : nullptr;
  if (!layer) {
    engine().log().error(std::string("StaticImageNode: the UIManager has no ") +
                             (place_in_foreground ? "foreground" : "background") + " static image layer",
                         game_object());
    return;
  }
  GameObject& o = engine().create_object(image_name(image_to_place), layer);
  o.transform().set_local_scale({1, 1, 1});
  auto& rt = o.add_component<RectTransform>();
  Image& image = o.add_component<Image>();
  image.sprite = image_to_place;
  image.raycast_target = false;
  SaveManager::SetSaveFeature(this, &o);
  // Coordinates are fractions of the canvas: {0.5, 0.25} on a canvas of 1920 by 1080 gives 960,
  // 270. The whole-screen option doesn't use them.
  const Vec3 at{image_coordinates.x * ui->canvas_width, image_coordinates.y * ui->canvas_height, 1};
  switch (size_option) {
    case Image_Size::custom_size:
      set_ui_local_position(o, at);
      rt.size_delta = custom_image_size;
      break;
    case Image_Size::fit_whole_screen:
      rt.stretch_to_parent();
      rt.pivot = {0.5f, 0.5f};
      break;
    case Image_Size::native_size:
      set_ui_local_position(o, at);
      rt.size_delta = image_to_place->size;
      break;
  }
  // On a load the picture appears at once, without replaying its fade.
  if (fade_in_new_image && !executed_from_load) start_routine(ui->Fade_In_Image(&image, fade_in_time));
}

void StaticImageNode::DeleteImage() {
  UIManager* ui = UIManager::ui_manager.get();
  GameObject* found = nullptr;
  // The foreground layer is searched first and the first match wins, so of two images with the
  // same name one call removes one. Objects already being destroyed are passed over, as they can
  // still be listed under the layer.
  for (GameObject* layer : {ui ? ui->foreground_static_image_parent.get() : nullptr,
                            ui ? ui->background_static_image_parent.get() : nullptr}) {
    if (!layer || found) continue;
    for (size_t i = 0; i < layer->child_count() && !found; ++i)
      if (layer->child(i)->name == image_to_delete && !layer->child(i)->destroying()) found = layer->child(i);
  }
  if (!found) {
    engine().log().error("Could not find Static Image " + image_to_delete, game_object());
    return;
  }
  // The record goes before the object does, and before any fade, so an image on its way out is no
  // longer saved.
  SaveManager::RemoveSaveFeature(found);
  if (!fade_out_image) {
    engine().destroy(found);
    return;
  }
  if (Image* image = found->get_component<Image>())
    start_routine(ui->Fade_Out_Image(image, fade_out_time, true));
  else
    engine().log().error(image_to_delete + "Object does not have image component to fade out", game_object());
}

// --- SwapImageSprites -----------------------------------------------------------------------------------------

void SwapImageSprites::reflect(Reflect<SwapImageSprites>& r) {
  r.name("SwapImageSprites")
      .field("swapped_sprite", &SwapImageSprites::swapped_sprite)
      .operation("Swap_Sprites", &SwapImageSprites::Swap_Sprites);
}

// Keeps the sprite the image starts with, which Swap_Sprites needs in order to switch back.
void SwapImageSprites::awake() {
  if (Image* i = game_object().get_component<Image>()) normal_sprite = i->sprite;
}

void SwapImageSprites::Swap_Sprites() {
  Image* i = game_object().get_component<Image>();
  if (!i) return;
  // With A as the normal sprite and B as the swapped one, calls give B, A, B. If other code has
  // put in a third sprite, the next call returns to A.
  i->sprite = i->sprite == normal_sprite ? swapped_sprite : normal_sprite;
}

}  // namespace cadence::story
