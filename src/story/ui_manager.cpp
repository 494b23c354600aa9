/*
 * Holds the interface side of the story: the shared panels, the chosen language, the fonts and
 * image fades. UIManager publishes itself through a static reference in awake, loads the interface
 * text table and then applies the stored language, and the other components reach it through that
 * reference. A language change goes to LocalizationManager first, then to the node now on screen,
 * then to each interface text that has registered itself. Text elements register by localizing
 * themselves once. The font menu works apart from this, writing the chosen font to the dialogue
 * panels and the settings.
 */
#include "story/ui_manager.h"

#include <algorithm>

#include "story/branching.h"
#include "story/dialogue.h"
#include "story/localization_manager.h"
#include "story/scene_manager.h"

namespace cadence::story {

// Set in awake, so code that runs earlier finds it null; the components below check for that. If a
// second manager awakes, it takes the first one's place.
Ref<UIManager> UIManager::ui_manager;

void UIManager::reflect(Reflect<UIManager>& r) {
  r.name("UIManager")
      .field("Localized_UI_CSV", &UIManager::Localized_UI_CSV)
      .field("fonts", &UIManager::fonts)
      .field("actor_parent", &UIManager::actor_parent)
      .field("text_panel", &UIManager::text_panel)
      .field("speaker_panel", &UIManager::speaker_panel)
      .field("choice_panel", &UIManager::choice_panel)
      .field("background", &UIManager::background)
      .field("foreground", &UIManager::foreground)
      .field("log_text", &UIManager::log_text)
      .field("item_grid", &UIManager::item_grid)
      .field("item_description", &UIManager::item_description)
      .field("large_item_image", &UIManager::large_item_image)
      .field("ingame_topbar", &UIManager::ingame_topbar)
      .field("item_menu", &UIManager::item_menu)
      .field("log_menu", &UIManager::log_menu)
      .field("entire_UI_panel", &UIManager::entire_UI_panel)
      .field("ingame_UI_menu", &UIManager::ingame_UI_menu)
      .field("foreground_static_image_parent", &UIManager::foreground_static_image_parent)
      .field("background_static_image_parent", &UIManager::background_static_image_parent)
      .field("autoplay_image", &UIManager::autoplay_image)
      .field("autoplay_on_image", &UIManager::autoplay_on_image)
      .field("disabled_choice_tint", &UIManager::disabled_choice_tint)
      .field("choice_text_banner", &UIManager::choice_text_banner)
      .field("choice_buttons", &UIManager::choice_buttons)
      .field("actor_positions", &UIManager::actor_positions)
      .field("text_scroll_speed_slider", &UIManager::text_scroll_speed_slider)
      .field("text_size_slider", &UIManager::text_size_slider)
      .field("text_autosize", &UIManager::text_autosize)
      .field("font_drop_down", &UIManager::font_drop_down)
      .field("language_dropdown", &UIManager::language_dropdown)
      .field("save_button", &UIManager::save_button)
      .field("loading_icon", &UIManager::loading_icon)
      .field("loading_text", &UIManager::loading_text)
      .field("canvas", &UIManager::canvas)
      .operation("Set_Language", &UIManager::Set_Language)
      .operation("Set_Language_Index", &UIManager::Set_Language_Index)
      .operation("Apply_Localization_Change", &UIManager::Apply_Localization_Change);
}

// The order matters: the static reference and the text table must be in place before Set_Language,
// which refreshes elements that look both up.
void UIManager::awake() {
  ui_manager = this;
  if (!canvas) {
    canvas = game_object().get_component_in_children<Canvas>(true);
    engine().log().error("No canvas, please fill the Canvas field with a DialogueCanvas", game_object());
  }
  if (canvas) {
    // The canvas's reference size is copied here once; without a canvas both values stay as they
    // were.
    canvas_width = canvas->reference_resolution.x;
    canvas_height = canvas->reference_resolution.y;
  }
  if (Localized_UI_CSV)
    Localized_UI_Dictionaries = formats::CSVReader::Generate_Localized_Dictionary(Localized_UI_CSV->text);
  else
    engine().log().info("No Localized_UI_CSV specified");
  std::string stored = engine().settings().get_string("Language", "English");
  const auto& supported = LocalizationManager::Supported_Languages;
  if (std::find(supported.begin(), supported.end(), stored) == supported.end()) {
    // A language the story tables do not have would show every interface text empty.
    engine().log().warning("Stored story language \"" + stored + "\" is not supported; using English", game_object());
    stored = "English";
  }
  Set_Language(stored);
}

// The dropdown is set from the language LocalizationManager holds after the call, not from the
// argument, so it shows what is really in use. Its options must be in the order of
// Supported_Languages, since the position there is used as the index. The value is set without
// notifying, so this update does not come back as another language change.
void UIManager::Set_Language(const std::string& language) {
  LocalizationManager::Set_Language(language);
  if (language_dropdown) {
    const auto& supported = LocalizationManager::Supported_Languages;
    auto it = std::find(supported.begin(), supported.end(), LocalizationManager::Language);
    if (it != supported.end()) language_dropdown->set_value_without_notify(static_cast<int>(it - supported.begin()));
  }
  Apply_Localization_Change();
}

// Takes the dropdown's index. With three supported languages, 0 to 2 are accepted, while -1 and 3
// log a warning and leave the language unchanged.
void UIManager::Set_Language_Index(int language) {
  const auto& supported = LocalizationManager::Supported_Languages;
  if (language < 0 || static_cast<size_t>(language) >= supported.size()) {
    engine().log().warning("Set_Language: no story language at index " + std::to_string(language), game_object());
    return;
  }
  Set_Language(supported[static_cast<size_t>(language)]);
}

void UIManager::Apply_Localization_Change() {
  if (VNSceneManager::scene_manager) {
    ConversationManager* c = VNSceneManager::current_conversation.get();
    // Only an active conversation has a node to refresh. The null checks come before typeid, which
    // throws on a dereferenced null pointer. The comparison is on the exact type, so a class
    // derived from DialogueNode or ChoiceNode does not match.
    Node* n = c && c->active ? c->Get_Current_Node() : nullptr;
    if (n && typeid(*n) == typeid(DialogueNode)) static_cast<DialogueNode*>(n)->GetLocalizedText(true);
    if (n && typeid(*n) == typeid(ChoiceNode)) static_cast<ChoiceNode*>(n)->LanguageChanged();
  }
  // The loop runs over a copy because LocalizeText calls Add_Localized_UI_Element_To_List, which
  // may grow the list and would invalidate iterators into it. Entries whose element is gone are
  // skipped but stay in the list.
  for (auto& element : std::vector<Ref<LocalizeTextElement>>(localized_ui_elements_))
    if (element) element->LocalizeText();
}

// Looks up the current language first, then the key within it. Every failure logs and returns an
// empty string, so callers cannot tell a missing row from a row with empty text.
std::string UIManager::Get_Localized_UI_Entry(const std::string& key) {
  if (Localized_UI_Dictionaries.empty()) {
    engine().log().info("Could not find Localized UI CSV for key " + key +
                        ". Please drag in a localization CSV into the UI Manager");
    return {};
  }
  if (key.empty()) {
    engine().log().error("Get_Localized_UI_Entry key passed in is null or empty", game_object());
    return {};
  }
  const std::string& language = LocalizationManager::Language;
  auto table = Localized_UI_Dictionaries.find(language);
  if (table == Localized_UI_Dictionaries.end()) {
    engine().log().error("Get_Localized_UI_Entry could not find language " + language, game_object());
    return {};
  }
  auto row = table->second.find(key);
  if (row == table->second.end()) {
    engine().log().error("Get_Localized_UI_Entry could not find the key " + key, game_object());
    return {};
  }
  return row->second;
}

// Elements call this each time they localize, so one already listed is ignored; otherwise every
// language change would add it again.
void UIManager::Add_Localized_UI_Element_To_List(LocalizeTextElement* element) {
  if (!element) return;
  for (auto& e : localized_ui_elements_)
    if (e.get() == element) return;
  localized_ui_elements_.emplace_back(element);
}

Routine UIManager::Fade_In_Image(Ref<Image> img, float over_time) {
  if (!img || over_time <= 0) co_return;
  img->set_alpha(0);
  // Alpha follows elapsed time, not a frame count. With over_time 0.5 and frames of 0.2, it goes
  // 0.4, 0.8, then 1.2 clamped to 1. The image is checked again after each wait because it may be
  // destroyed between frames.
  for (float elapsed = 0; elapsed < over_time;) {
    co_await next_frame();
    if (!img) co_return;
    elapsed += engine().time().delta();
    img->set_alpha(std::clamp(elapsed / over_time, 0.0f, 1.0f));
  }
}

Routine UIManager::Fade_Out_Image(Ref<Image> img, float over_time, bool destroy_after) {
  if (!img) co_return;
  // A fade of no length ends at once: the image goes out (and away, when asked) instead of staying forever.
  if (over_time > 0) {
    for (float elapsed = 0; elapsed < over_time;) {
      co_await next_frame();
      if (!img) co_return;
      elapsed += engine().time().delta();
      img->set_alpha(1 - std::clamp(elapsed / over_time, 0.0f, 1.0f));
    }
  } else {
    img->set_alpha(0);
  }
  // This destroys the whole game object, so its other components and children go with the image.
  if (destroy_after) engine().destroy(&img->game_object());
}

void LocalizeTextElement::reflect(Reflect<LocalizeTextElement>& r) {
  r.name("LocalizeTextElement").field("Key", &LocalizeTextElement::Key).operation("LocalizeText", &LocalizeTextElement::LocalizeText);
}

// A failed lookup leaves the text already shown in place. The element registers even then, so the
// next language change tries again; with no UIManager it is not registered, and LocalizeText must
// be called again later.
void LocalizeTextElement::LocalizeText() {
  if (Key.empty()) engine().log().info("Key not specified for LocalizeTextElement", game_object());
  UIManager* ui = UIManager::ui_manager.get();
  std::string value = ui ? ui->Get_Localized_UI_Entry(Key) : std::string();
  if (value.empty()) {
    engine().log().info("LocalizeTextElement could not find key " + Key + " in LocalizedUI.csv", game_object());
  } else if (Text* t = game_object().get_component<Text>()) {
    t->text = value;
  }
  if (ui) ui->Add_Localized_UI_Element_To_List(this);
}

void FontDropDown::reflect(Reflect<FontDropDown>& r) {
  r.name("FontDropDown")
      .field("Maindropdown", &FontDropDown::Maindropdown)
      .field("text", &FontDropDown::text)
      .operation("EnableFontMenu", &FontDropDown::EnableFontMenu)
      .operation("DropdownOnValueChanged", &FontDropDown::DropdownOnValueChanged);
}

// Fills the dropdown in the order of the manager's fonts, so an option's index is also its font's
// index. With fonts A, B and C and "B" stored, the search gives 1 and selects the second entry.
void FontDropDown::EnableFontMenu() {
  UIManager* ui = UIManager::ui_manager.get();
  if (!ui || !Maindropdown) return;
  // No fonts to offer: the menu stays as it is rather than pointing at a font that is not there.
  if (ui->fonts.empty()) return;
  std::vector<std::string> names;
  for (auto& f : ui->fonts) names.push_back(f.name());
  Maindropdown->clear_options();
  Maindropdown->add_options(names);
  std::string stored = engine().settings().get_string("Font", "");
  if (!stored.empty()) {
    auto it = std::find(names.begin(), names.end(), stored);
    if (it != names.end()) {
      size_t i = static_cast<size_t>(it - names.begin());
      if (text) {
        text->text = names[i];
        text->font = ui->fonts[i];
      }
      Maindropdown->set_value_without_notify(static_cast<int>(i));
    }
    if (text) SetDialogueFont(text->font);
  }
  // Until this is set, DropdownOnValueChanged returns at once, so events raised while the menu is
  // being filled cannot overwrite the stored font. The direct call then applies and saves the
  // selected entry, which is why the stored choice has to be restored first.
  started_ = true;
  DropdownOnValueChanged();
}

void FontDropDown::DropdownOnValueChanged() {
  UIManager* ui = UIManager::ui_manager.get();
  if (!started_ || !ui || !Maindropdown) return;
  int v = Maindropdown->value();
  // The value is checked against the manager's current fonts, since that list is indexed here and
  // not the names the menu was filled with.
  if (v < 0 || static_cast<size_t>(v) >= ui->fonts.size()) return;
  const auto& font = ui->fonts[static_cast<size_t>(v)];
  if (text) {
    text->text = font.name();
    text->font = font;
  }
  SetDialogueFont(font);
  // The chosen font is kept, so the menu shows it again next time.
  engine().settings().set_string("Font", font.name());
  engine().settings().save();
}

// Changes only the speaker and dialogue panels, and either may be absent.
void FontDropDown::SetDialogueFont(const Resource<Font>& font) {
  UIManager* ui = UIManager::ui_manager.get();
  if (!ui) return;
  if (ui->speaker_panel) ui->speaker_panel->font = font;
  if (ui->text_panel) ui->text_panel->font = font;
}

void UpdateFont::reflect(Reflect<UpdateFont>& r) { r.name("UpdateFont").field("text", &UpdateFont::text); }

// The label's own text names the font to load, so a label reading "Serif" gets "Fonts/Serif". The
// text must therefore match the resource name and be set before start; later changes to it are not
// followed here.
void UpdateFont::start() {
  if (!text) return;
  text->font = engine().resources().load<Font>("Fonts/" + text->text);
}

}  // namespace cadence::story
