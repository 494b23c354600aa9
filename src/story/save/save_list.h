// The save list: one entry per save (played time and save time, a load button and a delete button), the
// buttons that start a new game or delete every save, a button that loads one given save, and the node that
// allows or forbids saving.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "formats/save_file.h"
#include "story/conversation.h"

namespace cadence::story {

class UILoadSaveController : public Component {
 public:
  static void reflect(Reflect<UILoadSaveController>& r);

  // One entry: a text element, its own button (load) and optionally a second button (delete).
  Resource<Template> button_to_create;
  std::string newgame_scene_to_load = "Tutorial";
  // The panel the list sits in, shown and hidden by the buttons that open and close the list; unset: the
  // controller's own object.
  Ref<GameObject> list_panel;

  // Each time the list is shown it is read afresh, so a save made since shows up.
  void on_enable() override;

  GameObject* InstantiateSavebutton(const formats::SaveFile& save);
  void DeleteSavesButtonClicked();
  void NewGameButtonClicked();
  void Show_Save_List();
  void Hide_Save_List();

  // The entries on show, oldest save first.
  std::vector<GameObject*> entries() const;

 private:
  void refresh();
  std::vector<Ref<GameObject>> entries_;
};

class LoadSaveButton : public Component {
 public:
  static void reflect(Reflect<LoadSaveButton>& r);
  formats::SaveFile save_to_load_when_clicked;
  void LoadSave();
};

// Allows or forbids saving from here on: the pause menu's save button is interactive exactly when allowed.
class CanSaveNode : public NodeTemplate {
 public:
  static void reflect(Reflect<CanSaveNode>& r);
  bool can_save = true;
  void Run_Node() override;
};

}  // namespace cadence::story
