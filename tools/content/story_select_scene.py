#!/usr/bin/env python3
"""Writes content/scenes/StorySelect.json, the story selection, and its captions' rows of the game's text table
(content/resources/LocalizeText/LocalizeMonkey.json, rows 1100 to 1199: English and Korean, English in the other
languages until they are translated). Each entry is a button that sets the story to play, usable only when the
player owns every character the entry requires, and goes on to the story scene through the loading scene.
Run it after changing the entries below; commit the scene and the table.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
TABLE = ROOT / "resources" / "LocalizeText" / "LocalizeMonkey.json"
FIRST_ROW, LAST_ROW = 1100, 1199
LANGUAGES = ["Korean", "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "German", "Spanish",
             "French", "Vietnamese", "Thai", "Russian", "Italian", "Portuguese", "Turkish", "Indonesian"]

HEADING = (1100, "Stories", "스토리")
# (story number, caption row, English, Korean, the characters it requires, the portrait on its card)
ENTRIES = [
    (1, 1101, "Episode 1: First Night at the Backbeat", "에피소드 1: 백비트의 첫날 밤", [], "UI/ModeStory"),
    (201, 1102, "Mina: A Bass Line Only You Hear", "미나: 당신만 들리는 베이스 라인", [1], "UI/CharaCard_1"),
    (202, 1103, "Jun: Rain in Four-Four Time", "준: 4분의 4박자 빗소리", [2], "UI/CharaCard_2"),
    (203, 1104, "Sora: One Metronome, Ticking", "소라: 똑딱이는 메트로놈 하나", [3], "UI/CharaCard_3"),
]
BACK = (1105, "Back", "뒤로")
# What a shut entry says: the character it needs, by character number.
NEEDS = {1: (1106, "Opens with Mina", "미나가 있으면 열려요"),
         2: (1107, "Opens with Jun", "준이 있으면 열려요"),
         3: (1108, "Opens with Sora", "소라가 있으면 열려요")}

# The loading scene loads the story scene behind its progress bar; the story scene reads ChooseStory.
STORY_SCENE = "Story"


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "anchored_position": [x, y],
            "size_delta": [w, h]}


def label(name, row, x, y, w, h, size):
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Text", "font_size": size, "alignment": 4,
                                                           "wrap": True},
                                         {"type": "TextLocalize", "_ID": str(row)}]}


def play_calls(story):
    return [{"target": "Canvas/Entries", "component": "StorySelect", "operation": "StartStory", "arg": story},
            {"target": "Canvas/Entries", "component": "CharaBtn", "operation": "StartClick", "arg": STORY_SCENE}]


def entry(i, story, row, required, portrait):
    x = -660 + 440 * i
    req = {"type": "Required", "MaxChara": len(required)}
    req.update({f"REQ_Chara0{c}": True for c in required})
    children = [{"name": "Picture", "components": [rect(0, 60, 320, 400), {"type": "Image", "sprite": portrait}]},
                label("Caption", row, 0, -210, 380, 120, 34)]
    if required:
        req["Locked"] = f"Canvas/Entries/Story{story}/Locked"
        children.append({"name": "Locked", "components": [rect(0, 60, 320, 400),
                                                          {"type": "Image", "sprite": "Story/UI/LockedVeil"}],
                         "children": [label("Needs", NEEDS[required[0]][0], 0, -100, 300, 120, 32)]})
    return {"name": f"Story{story}", "components": [rect(x, 0, 400, 560), {"type": "Image", "sprite": "UI/Panel", "image_type": 1},
                                                   {"type": "Button", "on_click": play_calls(story)}, req],
            "children": children}


def scene():
    entries = {"name": "Entries", "components": [rect(0, 0, 1920, 600), {"type": "StorySelect"}, {"type": "CharaBtn"}],
               "children": [entry(i, s, row, req, pic) for i, (s, row, _, _, req, pic) in enumerate(ENTRIES)]}
    # The back button at the picture's own size, its label on the pill beside the chevron.
    back = {"name": "Back", "components": [rect(-830, 455, 200, 100), {"type": "Image", "sprite": "UI/BackButton"},
                                           {"type": "Button", "on_click": [
                                               {"target": "SceneMgr", "component": "SceneMgr",
                                                "operation": "ExitClick"}]}],
            "children": [label("Label", BACK[0], 22, 4, 130, 60, 32)]}
    # One of the story's own places behind the cards, dimmed so they stand out; it covers any screen shape.
    backdrop = {"name": "Backdrop", "components": [rect(0, 0, 1920, 1080),
                                                   {"type": "Image", "sprite": "Story/Backgrounds/CafeNight",
                                                    "color": [0.5, 0.5, 0.62, 1], "raycast_target": False},
                                                   {"type": "CoverParent", "size": [1920, 1080]}]}
    canvas = {"name": "Canvas", "components": [rect(0, 0, 1920, 1080), {"type": "Canvas",
                                                                      "reference_resolution": [1920, 1080]}],
              "children": [backdrop, label("Heading", HEADING[0], 0, 440, 1200, 100, 64), entries, back]}
    return {"objects": [{"name": "OptionMgr", "components": [{"type": "OptionMgr", "masterMixer": "Audio/Master"}]},
                        {"name": "CharaMgr", "components": [{"type": "CharaMgr"}]},
                        # The back button returns to the screen before (the history the options holder keeps).
                        {"name": "SceneMgr", "components": [{"type": "SceneMgr", "NowSceneNumber": 11}]},
                        {"name": "EventSystem", "components": [{"type": "EventSystem"}]}, canvas]}


def rows():
    texts = [HEADING] + [(row, en, ko) for _, row, en, ko, _, _ in ENTRIES] + [BACK] + list(NEEDS.values())
    return [{"ID": str(row), **{l: ko if l == "Korean" else en for l in LANGUAGES}} for row, en, ko in texts]


def main():
    (ROOT / "scenes" / "StorySelect.json").write_text(json.dumps(scene(), indent=1, ensure_ascii=False) + "\n")
    table = json.loads(TABLE.read_text(encoding="utf-8"))
    kept = [r for r in table["Data"] if not FIRST_ROW <= float(r["ID"]) <= LAST_ROW]
    # The rows stay in the order of their numbers, this block among the others.
    table["Data"] = sorted(kept + rows(), key=lambda r: float(r["ID"]))
    TABLE.write_text(json.dumps(table, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
    print("content/scenes/StorySelect.json, " + str(TABLE.relative_to(ROOT.parent)))


if __name__ == "__main__":
    main()
