// The story screen's pictures: the background and foreground slots set with a fade through black or through
// transparency, or hidden; free-standing pictures placed in and deleted from the two static-image layers; and a
// small component that swaps an image between two sprites.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "story/conversation.h"

namespace cadence::story {

// What every node acting on a slot shares. Each such node replaces the slot's save records with its own, so a
// load replays only the last one; and a slot runs one fade at a time: a node that takes the slot stops the fade
// another node left running on it (finishing that node if it was waiting for its fade).
class BackgroundSlotNode : public Node {
 public:
  static void reflect(Reflect<BackgroundSlotNode>& r);
  void on_destroy() override { release_slot(); }

 protected:
  // Takes the slot for this node, stopping another node's fade on it.
  void take_slot(Image& slot);
  void release_slot();
  // Replaces the slot's records with this node.
  void record(Image& slot);
  // Stops this node's fade (another node took its slot); a node still waiting for the fade finishes.
  virtual void fade_taken_over();
  // Hides a slot at once (a running fade on it stops), records that, and finishes the node.
  void hide_slot(Image* slot);
  bool waiting_for_fade_ = false;

 private:
  Handle slot_{};
};

class SetBackground : public BackgroundSlotNode {
 public:
  static void reflect(Reflect<SetBackground>& r);
  Resource<Sprite> sprite;
  bool set_foreground = false;
  bool fade_out = false;
  bool fade_in = false;

  void Run_Node() override;
  void Finish_Node() override;
  Routine Fade_In(float nominal_time);
  Routine Fade_Out(float nominal_time);
  Routine Fade_Out_Then_In(float nominal_time);

 protected:
  Image* target() const;
};

class SetBackgroundTransparent : public SetBackground {
 public:
  static void reflect(Reflect<SetBackgroundTransparent>& r);
  bool wait_for_all_fading = true;

  void Run_Node() override;
  void Finish_Node() override;
  Routine Fade_In_Alpha(float nominal_time);
  Routine Fade_Out_Alpha(float nominal_time);
  Routine Fade_Out_Then_In_Alpha(float nominal_time);

 private:
  void fade_done();
};

class DisableBackgroundNode : public BackgroundSlotNode {
 public:
  static void reflect(Reflect<DisableBackgroundNode>& r);
  void Run_Node() override;
};

class DisableForegroundNode : public BackgroundSlotNode {
 public:
  static void reflect(Reflect<DisableForegroundNode>& r);
  void Run_Node() override;
};

enum class Image_Action { create_image = 0, delete_image = 1 };
enum class Image_Size { native_size = 0, fit_whole_screen = 1, custom_size = 2 };

class StaticImageNode : public Node {
 public:
  static void reflect(Reflect<StaticImageNode>& r);
  Image_Action image_action = Image_Action::create_image;
  Resource<Sprite> image_to_place;
  bool place_in_foreground = true;
  Image_Size size_option = Image_Size::native_size;
  Vec2 custom_image_size{};
  // As fractions of the canvas reference size, from its centre.
  Vec2 image_coordinates{};
  bool fade_in_new_image = true;
  float fade_in_time = 1;
  std::string image_to_delete;
  bool fade_out_image = false;
  float fade_out_time = 0.5f;

  void Run_Node() override;
  // Stopping the node does not cut a running fade short.
  void Stop_Node() override {}
  void CreateImage();
  void DeleteImage();

  // The name a created picture's object gets: the sprite's own name, without its folders.
  static std::string image_name(const Resource<Sprite>& sprite);
};

class SwapImageSprites : public Component {
 public:
  static void reflect(Reflect<SwapImageSprites>& r);
  Resource<Sprite> normal_sprite;
  Resource<Sprite> swapped_sprite;
  void awake() override;
  void Swap_Sprites();
};

}  // namespace cadence::story
