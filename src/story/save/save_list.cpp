/*
 * Shows the saves as buttons from which the player can load or delete one, delete all or start a
 * new game. Enabling the controller runs refresh(), which drops the old entries, has SaveManager
 * read the file and builds one entry per record. The clicks on an entry then carry their own copy
 * of that record. A load runs as a routine on the component that was asked for it. CanSaveNode
 * stands apart: it sets the save permission from within a conversation.
 */
#include "story/save/save_list.h"

#include "story/save/save_file.h"
#include "story/save/save_manager.h"
#include "story/scene_manager.h"
#include "story/ui_manager.h"

namespace cadence::story {

void UILoadSaveController::reflect(Reflect<UILoadSaveController>& r) {
  r.name("UILoadSaveController")
      .field("button_to_create", &UILoadSaveController::button_to_create)
      .field("newgame_scene_to_load", &UILoadSaveController::newgame_scene_to_load)
      .field("list_panel", &UILoadSaveController::list_panel)
      .operation("Show_Save_List", &UILoadSaveController::Show_Save_List)
      .operation("Hide_Save_List", &UILoadSaveController::Hide_Save_List)
      .operation("DeleteSavesButtonClicked", &UILoadSaveController::DeleteSavesButtonClicked)
      .operation("NewGameButtonClicked", &UILoadSaveController::NewGameButtonClicked);
}

void UILoadSaveController::on_enable() { refresh(); }

void UILoadSaveController::refresh() {
  // The old entries go at once, not at the end of the frame, so they do not stand beside the new
  // ones. A deleted entry may already be gone, hence the check.
  for (auto& entry : entries_)
    if (entry) engine().destroy_immediate(*entry);
  entries_.clear();
  SaveManager::LoadFromFile();
  for (const formats::SaveFile& save : SaveManager::saved_games) InstantiateSavebutton(save);
}

// An entry whose delete button was clicked stays in entries_ until the next refresh(), but is left
// out here as soon as its destruction is under way.
std::vector<GameObject*> UILoadSaveController::entries() const {
  std::vector<GameObject*> out;
  for (auto& entry : entries_)
    if (entry && !entry->destroying()) out.push_back(entry.get());
  return out;
}

GameObject* UILoadSaveController::InstantiateSavebutton(const formats::SaveFile& save) {
  if (!button_to_create) {
    engine().log().error("UILoadSaveController: button_to_create is not set; the save list shows nothing",
                         game_object());
    return nullptr;
  }
  GameObject* entry = engine().instantiate(*button_to_create, &game_object());
  if (!entry) return nullptr;
  entry->set_active(true);
  const std::string saved = saved_time_text(save.time_saved);
  entry->name = saved;
  if (Text* text = entry->get_component_in_children<Text>(true))
    text->text = "Time played: " + played_time_text(save.time_played) + "   Saved: " + saved;
  entry->transform().set_local_scale(Vec3::one());
  entries_.emplace_back(entry);

  std::vector<Button*> buttons = entry->get_components_in_children<Button>(true);
  Ref<UILoadSaveController> self = this;
  if (Button* load = entry->get_component<Button>()) {
    load->on_click.bindings.clear();
    load->on_click.remove_all_listeners();
    // The record is captured by value because refresh() replaces the vector it was taken from.
    load->on_click.add_listener([self, save] {
      if (self) self->start_routine(SaveFile::load(save));
    });
  }
  if (buttons.size() >= 2) {
    // Index 1 is the delete button on condition that the search lists the entry's own button
    // first.
    Button* remove = buttons[1];
    remove->on_click.bindings.clear();
    remove->on_click.remove_all_listeners();
    Ref<GameObject> copy = entry;
    // The record is found again by its contents, so earlier deletions that shifted the list do not
    // matter. The entry holds the button being clicked, so it goes by the deferred destroy.
    remove->on_click.add_listener([save, copy] {
      SaveManager::DeleteSave(save);
      if (copy) engine().destroy(copy.get());
    });
  }
  return entry;
}

void UILoadSaveController::Show_Save_List() { (list_panel ? *list_panel : game_object()).set_active(true); }

void UILoadSaveController::Hide_Save_List() {
  // A load runs on this controller: hiding the list would stop it half done.
  if (SaveFile::load_in_progress()) return;
  (list_panel ? *list_panel : game_object()).set_active(false);
}

void UILoadSaveController::DeleteSavesButtonClicked() {
  SaveManager::DeleteAllSaves();
  // The list is a panel of the scene it sits in: showing it afresh stands for reloading a screen of its own.
  refresh();
}

void UILoadSaveController::NewGameButtonClicked() {
  if (!engine().scenes().load(newgame_scene_to_load))
    engine().log().error("UILoadSaveController: newgame_scene_to_load \"" + newgame_scene_to_load +
                             "\" is not in the build list",
                         game_object());
}

void LoadSaveButton::reflect(Reflect<LoadSaveButton>& r) {
  r.name("LoadSaveButton").operation("LoadSave", &LoadSaveButton::LoadSave);
}

void LoadSaveButton::LoadSave() { start_routine(SaveFile::load(save_to_load_when_clicked)); }

void CanSaveNode::reflect(Reflect<CanSaveNode>& r) {
  r.name("CanSaveNode").base<NodeTemplate>().field("can_save", &CanSaveNode::can_save);
}

// Finish_Node() runs even with no manager or save button present, so the conversation goes on.
void CanSaveNode::Run_Node() {
  if (VNSceneManager* m = VNSceneManager::scene_manager.get()) m->can_save = can_save;
  if (UIManager* ui = UIManager::ui_manager.get(); ui && ui->save_button) ui->save_button->interactable = can_save;
  Finish_Node();
}

}  // namespace cadence::story
