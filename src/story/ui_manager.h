// The story interface in one place: every element nodes and managers reach (dialogue and speaker boxes, log,
// item menu, choice panel, images, option controls), the interface's text table and the story language, and
// the elements that localise or set the font of one text.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "formats/csv_reader.h"

namespace cadence::story {

class LocalizeTextElement;
class FontDropDown;

class UIManager : public Component {
 public:
  static void reflect(Reflect<UIManager>& r);

  static Ref<UIManager> ui_manager;
  Resource<TextAsset> Localized_UI_CSV;
  formats::LocalizedDictionary Localized_UI_Dictionaries;
  std::vector<Resource<Font>> fonts;
  Ref<GameObject> actor_parent;
  Ref<Text> text_panel;
  Ref<Text> speaker_panel;
  Ref<GameObject> choice_panel;
  Ref<Image> background;
  Ref<Image> foreground;
  Ref<Text> log_text;
  Ref<GameObject> item_grid;
  Ref<Text> item_description;
  Ref<Image> large_item_image;
  Ref<GameObject> ingame_topbar;
  Ref<GameObject> item_menu;
  Ref<GameObject> log_menu;
  Ref<GameObject> entire_UI_panel;
  Ref<GameObject> ingame_UI_menu;
  Ref<GameObject> foreground_static_image_parent;
  Ref<GameObject> background_static_image_parent;
  Ref<Image> autoplay_image;
  Resource<Sprite> autoplay_on_image;
  Ref<Text> choice_text_banner;
  std::vector<Ref<Button>> choice_buttons;
  // Laid over an option whose requirements fail and that stays on show, disabled, so it reads as out of reach.
  Color disabled_choice_tint{};
  Ref<GameObject> actor_positions;
  Ref<Slider> text_scroll_speed_slider;
  Ref<Slider> text_size_slider;
  Ref<Toggle> text_autosize;
  Ref<FontDropDown> font_drop_down;
  Ref<Dropdown> language_dropdown;
  Ref<Button> save_button;
  Ref<GameObject> loading_icon;
  Ref<Text> loading_text;
  Ref<Canvas> canvas;
  float canvas_width = 0;
  float canvas_height = 0;

  void awake() override;

  void Set_Language(const std::string& language);
  // For the language menu: an index into the supported languages; one outside them changes nothing.
  void Set_Language_Index(int language);
  void Apply_Localization_Change();
  std::string Get_Localized_UI_Entry(const std::string& key);
  void Add_Localized_UI_Element_To_List(LocalizeTextElement* element);
  // Fades run by the caller; a fade of no length applies its end state at once.
  Routine Fade_In_Image(Ref<Image> img, float over_time);
  Routine Fade_Out_Image(Ref<Image> img, float over_time, bool destroy_after);

 private:
  std::vector<Ref<LocalizeTextElement>> localized_ui_elements_;
};

// Shows the interface table's text for `Key` in the text element on its own object.
class LocalizeTextElement : public Component {
 public:
  static void reflect(Reflect<LocalizeTextElement>& r);
  std::string Key;
  void start() override { LocalizeText(); }
  void LocalizeText();
};

// The dialogue font menu: lists the fonts of the interface and sets the chosen one on the dialogue boxes.
class FontDropDown : public Component {
 public:
  static void reflect(Reflect<FontDropDown>& r);
  Ref<Dropdown> Maindropdown;
  Ref<Text> text;

  void EnableFontMenu();
  void DropdownOnValueChanged();
  void SetDialogueFont(const Resource<Font>& font);

 private:
  bool started_ = false;
};

// Sets its text element in the font named by the element's own text ("Fonts/" + text).
class UpdateFont : public Component {
 public:
  static void reflect(Reflect<UpdateFont>& r);
  Ref<Text> text;
  void start() override;
};

}  // namespace cadence::story
