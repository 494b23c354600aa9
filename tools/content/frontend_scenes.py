#!/usr/bin/env python3
"""Writes the front end's scenes and wires the flow into the scenes it passes through.

Written whole: content/scenes/Logo.json, Title.json, FirstChoice.json, 03_CharaSelect.json (the loading screen),
Hub.json and 06_ModeSelect.json, the logo's animator, and flat placeholder sprites for the UI/ names they use
(only where no sprite of that name exists, so drawn art is never overwritten).
The options screen's canvas is written whole too (its holders of options, events and consent before it stay).
Patched in place (what this script added before is replaced, nothing else is touched): the song selection's
backdrop, heading, back button, page cards with their start buttons, page dots and level badges, and the stage's
restart index, back history, pause-panel restart and back, and the result's way back to the song selection.

Every text comes from the game's text table (content/resources/LocalizeText/LocalizeMonkey.json) through
TextLocalize; the rows this script needs are merged into the table by ID. After running it, run
tools/content/tutorial_scene.py and tools/content/mapping_scene.py (they derive from the stage scene) and commit
everything written.
"""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parents[2]
scenes = root / "content/scenes"
resources = root / "content/resources"

# Build indexes the flow addresses (content/build.json).
LOGO, TITLE, FIRST_CHOICE, LOADING, STORY, HUB, MODE_SELECT, STAGE, SONG_SELECT, OPTIONS = range(10)
TUTORIAL, MAPPING = 12, 13

# The text table's rows this front end adds (ID: English, Korean); the other thirteen languages read English.
ROWS = {
    "600": ("Choose your first character", "첫 캐릭터를 고르세요"),
    "601": ("Confirm", "확인"),
    "602": ("Mina", "미나"),
    "603": ("Jun", "준"),
    "604": ("Sora", "소라"),
    "605": ("Play", "플레이"),
    "606": ("Choose a mode", "모드를 고르세요"),
    "607": ("Version", "버전"),
    "608": ("A new version is available.", "새 버전이 나왔습니다."),
    "609": ("Guest", "게스트"),
    "610": ("Google Play", "구글 플레이"),
    "611": ("App Store", "앱 스토어"),
    "612": ("Tip: hit on the beat for a Cool.", "팁: 박자에 맞춰 치면 Cool!"),
    "613": ("Tip: Escape takes you back.", "팁: Esc 키로 뒤로 갈 수 있어요."),
    "614": ("Tip: new characters wait in the shop.", "팁: 상점에서 새 캐릭터를 만나 보세요."),
    "615": ("This record comes from a newer version of the game.", "이 기록은 더 새로운 버전의 게임에서 만들어졌습니다."),
    "616": ("Disagree", "거부"),
    "617": ("Song selection", "곡 선택"),
    "618": ("Story selection", "스토리 선택"),
    "619": ("Restart", "처음부터"),
    "620": ("Sound", "소리"),
    "621": ("Controls", "조작"),
    "622": ("Sound on/off", "소리 켜기/끄기"),
    "623": ("Buttons", "버튼"),
    "624": ("Layout 1", "배치 1"),
    "625": ("Layout 2", "배치 2"),
    "626": ("Layout 3", "배치 3"),
    "627": ("Background", "배경"),
    "628": ("Song's", "곡 배경"),
    "629": ("Plain", "단색"),
    "630": ("Contact us", "문의하기"),
    "631": ("Photo", "사진"),
    "650": ("Easy", "쉬움"),
    "651": ("Normal", "보통"),
    "652": ("Hard", "어려움"),
    "653": ("Attack", "공격"),
    "654": ("Dodge", "회피"),
    "655": ("Jump", "점프"),
    "656": ("Keys", "키"),
    "657": ("Run a song on the beat: attack, dodge and jump.", "박자에 맞춰 달리며 공격하고, 피하고, 뛰어넘으세요."),
    "658": ("Live the cast's stories, one choice at a time.", "선택 하나하나로 캐릭터들의 이야기를 만나 보세요."),
    "659": ("Your data", "개인 정보"),
    "660": ("Until you choose one, the game speaks your device's language.", "고르기 전까지는 기기의 언어로 표시됩니다."),
    "661": ("Offline", "오프라인"),
    "662": ("Update needed", "업데이트 필요"),
    "663": ("On", "켜짐"),
    "664": ("Off", "꺼짐"),
}
# Rows already in the table that these screens use.
TOUCH, LOST, LOADING_TEXT, STORY_TEXT, STAGE_TEXT, SHOP, OPTIONS_TEXT = "1", "2", "3", "4", "5", "6", "8"
BACK, QUIT_ASK, YES, NO, CONSENT, AGREE = "13", "17", "18", "19", "25", "26"
LANGUAGES = ["Korean", "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "German", "Spanish",
             "French", "Vietnamese", "Thai", "Russian", "Italian", "Portuguese", "Turkish", "Indonesian"]

# Flat placeholders (size, colour) for the agreed UI/ names, until the art replaces them.
SPRITES = {
    "UI/Logo": ([640, 320], "#f0c040"),
    "UI/TitleBack": ([1920, 1080], "#182038"),
    "UI/TitleLogo": ([1000, 300], "#f0c040"),
    "UI/Panel": ([1200, 800], "#283048"),
    "UI/Button": ([400, 110], "#4070c0"),
    "UI/BackButton": ([200, 100], "#606878"),
    "UI/PopupPanel": ([1100, 500], "#202838"),
    "UI/LoadingBack": ([1920, 1080], "#101420"),
    "UI/LoadingBarFrame": ([1200, 60], "#303848"),
    "UI/LoadingBarFill": ([1180, 40], "#40c0a0"),
    "UI/HubBack": ([1920, 1080], "#1c2a3a"),
    "UI/ModeStage": ([700, 500], "#c05040"),
    "UI/ModeStory": ([700, 500], "#4060c0"),
    "UI/ArrowLeft": ([120, 160], "#a0a8b8"),
    "UI/ArrowRight": ([120, 160], "#a0a8b8"),
    "UI/PageDotOn": ([40, 40], "#f0f0f0"),
}
CARD_COLOURS = ["#e06080", "#60a0e0", "#80c060", "#e0a040", "#a070d0", "#40c0c0", "#d06040", "#9090a0", "#c0c040"]
for n, colour in enumerate(CARD_COLOURS, 1):
    SPRITES[f"UI/CharaCard_{n}"] = ([300, 420], colour)


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
            "anchored_position": [x, y], "size_delta": [w, h]}


def node(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(target, component, operation, arg=None):
    c = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        c["arg"] = arg
    return c


def text(name, row, x, y, w, h, size=48, colour=None, align=4):
    t = {"type": "Text", "text": "", "font_size": size, "alignment": align}
    if colour:
        t["color"] = colour
    return node(name, [rect(x, y, w, h), t, {"type": "TextLocalize", "_ID": row}])


def plain_text(name, value, x, y, w, h, size=40, colour=None):
    """A text that is data, not words (a version number, an id, a key's letter)."""
    t = {"type": "Text", "text": value, "font_size": size, "alignment": 4}
    if colour:
        t["color"] = colour
    return node(name, [rect(x, y, w, h), t])


# Frames and panels drawn to be stretched: their corners keep their size (nine-sliced by the sprite's border).
SLICED = {"UI/Panel", "UI/PopupPanel", "UI/Button", "UI/ButtonPressed", "UI/SliderBack", "UI/SliderFill",
          "UI/LoadingBarFrame", "UI/SongPageFrame", "UI/Dropdown", "UI/Chip", "UI/ChipOn", "UI/Banner", "UI/TipPanel",
          "UI/SongCard", "UI/PromptPlate",
          "Shop/Tab", "Shop/TabOn", "Shop/GaugeBack"}


def image(name, x, y, w, h, sprite=None, colour=None, children=None, active=True, extra=None):
    img = {"type": "Image"}
    if sprite:
        img["sprite"] = sprite
        if sprite in SLICED:
            img["image_type"] = 1
    if colour:
        img["color"] = colour
    comps = [rect(x, y, w, h), img] + (extra or [])
    return node(name, comps, children, active)


# A button whose pictures are its children: it only catches the taps.
CLEAR = "#00000000"
# How a button that does nothing right now is drawn (the paging arrows at the ends, Confirm before a choice).
DIMMED = [0.55, 0.55, 0.6, 1]


def screen(name, sprite=None, colour=None, children=None, active=True, extra=None):
    """A picture or cover the size of the screen: the 1920 × 1080 shape scaled to cover any screen, cropped at the
    edges (4:3 or a long phone), never stretched and never leaving bands."""
    return image(name, 0, 0, 1920, 1080, sprite, colour, children, active,
                 extra=[{"type": "CoverParent"}] + (extra or []))


def button(name, x, y, w, h, on_click, row=None, sprite="UI/Button", size=44, extra=None, children=None,
           colour=None, active=True, dims=False):
    kids = [text("Label", row, 0, 0, w, h, size)] if row else []
    kids += children or []
    b = {"type": "Button", "on_click": on_click}
    if dims:
        b["disabled_tint"] = DIMMED
    return image(name, x, y, w, h, sprite, colour, children=kids, active=active, extra=[b] + (extra or []))


def canvas(children):
    # The whole 1920 × 1080 layout stays on any screen: 4:3 keeps the width, a long phone the height.
    return node("Canvas", [rect(0, 0, 1920, 1080), {"type": "Canvas", "reference_resolution": [1920, 1080],
                                                    "screen_match_mode": 1}], children)


def keepers():
    """The holders of state between scenes: the first of each kept, later copies inert."""
    return [node("OptionMgr", [{"type": "OptionMgr", "masterMixer": "Audio/Master"}]),
            node("CharaMgr", [{"type": "CharaMgr"}]),
            node("EventSystem", [{"type": "EventSystem"}])]


def back_button(target="Flow"):
    return button("Back", -830, 460, 200, 100, [call(target, "SceneMgr", "ExitClick")], BACK, "UI/BackButton", 36)


# Ink, for words written on light pictures (a key cap, a star).
INK = "#1e1a2e"
# Text left-aligned in the middle of its box.
LEFT = 3


def modal(name, w, h, children):
    """A pop-up that holds the screen: the screen dims behind its panel and takes no taps while it shows. The
    panel is the first child, so the pop-up's own texts and buttons keep their places under the pop-up's name."""
    return screen(name, colour="#1e1a2e99", active=False,
                  children=[image("Panel", 0, 0, w, h, "UI/PopupPanel"), *children])


def heading(row, y=440, width=760):
    """A screen's heading on its ribbon: the ribbon, then the words over it."""
    return [image("Banner", 0, y, width, 130, "UI/Banner"), text("Heading", row, 0, y + 8, width - 200, 100, 56)]


def write_scene(name, objects):
    (scenes / f"{name}.json").write_text(json.dumps({"objects": objects}, ensure_ascii=False, indent=1) + "\n")


# --- Whole scenes

def logo():
    # The logo shows for two seconds; leaving its state hands over to the title.
    controller = {"default": "logo",
                  "states": [{"name": "logo", "length": 2.0, "transitions": [{"to": "done", "on_end": True}],
                              "behaviours": [{"type": "Logoend"}]},
                             {"name": "done", "length": 1.0, "loop": True}]}
    (resources / "Animators/Logo.controller.json").write_text(json.dumps(controller, indent=1) + "\n")
    write_scene("Logo", keepers() + [canvas([
        screen("Backdrop", "UI/LogoBack"),
        image("Logo", 0, 0, 640, 320, "UI/Logo", extra=[{"type": "Animator", "controller": "Animators/Logo"}]),
    ])])


def consent_panel():
    # The question's name in the panel's band, the question in the middle of the dark part above the answers.
    return modal("Consent", 1200, 600, [
        text("Heading", "659", 0, 252, 1000, 80, 44),
        text("Message", CONSENT, 0, 50, 1100, 200, 40),
        button("Agree", -250, -180, 360, 110, [call("GDPR", "GDPRPOPUP", "GDPRgetAgree")], AGREE),
        button("Disagree", 250, -180, 360, 110, [call("GDPR", "GDPRPOPUP", "GDPRgetDisagree")], "616"),
    ])


def title():
    # The runners fill the backdrop's road under the middle of the screen (see the title's backdrop in the menus
    # art); the logo, the prompt and the plates keep above them and in the corners on every screen's shape.
    badges = [text("Google", "610", 0, -24, 400, 50, 30), text("AppStore", "611", 0, -24, 400, 50, 30),
              text("Guest", "609", 0, -24, 400, 50, 30)]
    for b in badges:
        b["active"] = False
    # Who is signed in, on a plate in the top right corner, over the sky.
    account = node("Account", [rect(680, 455, 420, 120), {"type": "Image", "sprite": "UI/PromptPlate", "image_type": 1},
                               {"type": "UserId", "usernumber": "Canvas/Touch/Account/Id",
                                "platform": ["Canvas/Touch/Account/Google", "Canvas/Touch/Account/AppStore",
                                             "Canvas/Touch/Account/Guest"]}],
                   [plain_text("Id", "", 0, 22, 400, 50, 28)] + badges)
    write_scene("Title", keepers() + [
        node("GDPR", [{"type": "GDPRPOPUP", "GDPRPOP": "Canvas/Consent"}]),
        node("Title", [{"type": "StartBtn", "lostpopup": "Canvas/LostPopup"},
                       {"type": "LoadingSavior", "loadingSavior": "Canvas/Spinner", "Loading": "Canvas/Loading",
                        "Touch": "Canvas/Touch"},
                       {"type": "GameUpdate", "CurVersion": "1.0.0", "newVersionAvailable": "Canvas/NewVersion"}]),
        canvas([
            screen("Backdrop", "UI/TitleBack"),
            image("TitleLogo", 0, 255, 900, 270, "UI/TitleLogo"),
            # The wait for the sign-in: a plate with a dot and the word, hidden together once signed in.
            image("Spinner", 0, 28, 620, 110, "UI/PromptPlate",
                  children=[image("Dot", -230, 4, 40, 40, "UI/PageDotOn")]),
            text("Loading", LOADING_TEXT, 30, 32, 480, 90, 44),
            # The whole screen is the start button once signed in; the account panel shows with it.
            screen("Touch", colour=CLEAR,
                   extra=[{"type": "Button", "on_click": [call("Title", "StartBtn", "StartClick")]}],
                   children=[image("PromptPlate", 0, 28, 700, 110, "UI/PromptPlate"),
                             text("Prompt", TOUCH, 0, 32, 660, 90, 52), account]),
            text("VersionLabel", "607", -820, 500, 200, 60, 28),
            plain_text("VersionNumber", "1.0.0", -670, 500, 160, 60, 28),
            image("NewVersion", 0, 470, 900, 110, "UI/PromptPlate", active=False,
                  children=[text("Message", "608", 0, 4, 840, 90, 36)]),
            modal("LostPopup", 1100, 400, [text("Heading", "661", 0, 152, 900, 80, 44),
                                           text("Message", LOST, 0, -40, 1000, 200, 48)]),
            consent_panel(),
        ])])


def first_choice():
    cards = []
    for i, (pick, row) in enumerate([("GetKunoichi", "602"), ("GetJageck", "603"), ("Getxiepai", "604")]):
        cards.append(button(f"Chara_{i + 1}", -420 + 420 * i, 20, 300, 420,
                            [call("FirstChoicePanel", "charaselectplus", pick)], sprite=f"UI/CharaCard_{i + 1}",
                            children=[text("Name", row, 0, -270, 300, 70, 44),
                                      image("Chosen", 0, 0, 344, 464, "UI/ChosenFrame", active=False)]))
    panel = image("FirstChoice", 0, 0, 1500, 950, "UI/Panel", active=False, children=[
        text("Heading", "600", 0, 400, 1200, 100, 60),
        *cards,
        button("Confirm", 0, -380, 420, 110,
               [call("FirstChoicePanel", "charaselectplus", "Click"),
                call("Canvas/FirstChoice/Confirm", "CharaBtn", "StartClick", "Story")], "601",
               extra=[{"type": "CharaBtn"}], dims=True),
    ])
    write_scene("FirstChoice", keepers() + [
        node("FirstChoicePanel", [{"type": "charaselectplus", "confirm": "Canvas/FirstChoice/Confirm",
                                   "marks": [f"Canvas/FirstChoice/Chara_{i}/Chosen" for i in (1, 2, 3)]},
                                  {"type": "Skip", "CharaSelect": "Canvas/FirstChoice"}]),
        canvas([screen("Backdrop", "UI/HubBack"), panel]),
    ])


def loading():
    write_scene("03_CharaSelect", keepers() + [
        node("Loader", [{"type": "LoadingSceneManager", "progressBar": "Canvas/BarFrame/Bar"}]),
        canvas([
            screen("Backdrop", "UI/LoadingBack"),
            # The word in the panel's band, the bar on its dark part over a track.
            image("Panel", 0, 10, 1400, 320, "UI/PopupPanel"),
            text("Loading", LOADING_TEXT, 0, 122, 800, 80, 48),
            image("Track", 0, -50, 1180, 40, "UI/SliderBack"),
            image("BarFrame", 0, -50, 1200, 60, "UI/LoadingBarFrame", children=[
                node("Bar", [rect(0, 0, 1180, 40), {"type": "Image", "sprite": "UI/LoadingBarFill",
                                                    "image_type": 3, "fill_method": 0, "fill_amount": 0}])]),
        ])])


def hub():
    characters = [image(f"Chara_{n}", 0, 0, 300, 420, f"UI/CharaCard_{n}", active=False) for n in range(1, 10)]
    # A plate along the bottom; the tip sits on its dark part, right of the bulb.
    tips = [image(f"Tip{i}", 0, -430, 1100, 150, "UI/TipPanel", active=False,
                  children=[text("Line", row, 70, 6, 900, 100, 38)]) for i, row in enumerate(["612", "613", "614"], 1)]
    moves = lambda scene: [call("Flow", "SceneMove", "Scenemove", scene)]
    write_scene("Hub", keepers() + [
        node("Flow", [{"type": "SceneMgr", "NowSceneNumber": HUB}, {"type": "SceneMove"},
                      {"type": "EXIT", "exitpop": "Canvas/ExitPopup"},
                      {"type": "GameVer", "Gamever": 0, "errorpop": "Canvas/VersionError",
                       "youridtext": "Canvas/VersionError/YourId"},
                      {"type": "PopUP", "Popup": [f"Canvas/Tips/Tip{i}" for i in (1, 2, 3)],
                       "popup1time": 1, "popup2time": 4, "popup3time": 4, "poupclosetime": 4}]),
        canvas([
            screen("Backdrop", "UI/HubBack"),
            image("Logo", -560, 400, 480, 240, "UI/Logo"),
            node("Character", [rect(-480, 40, 300, 420), {"type": "CharaLast"}], characters),
            button("Play", 380, 260, 560, 130, moves("06_ModeSelect"), "605", size=56),
            button("Story", 380, 90, 560, 120, moves("StorySelect"), "618"),
            button("Shop", 380, -60, 560, 120, moves("Shop"), SHOP),
            button("Options", 380, -210, 560, 120, moves("Options"), OPTIONS_TEXT),
            node("Tips", [rect(0, 0, 1920, 1080)], tips),
            # The question in the panel's band, the answers on its dark part.
            modal("ExitPopup", 1000, 380, [
                text("Message", QUIT_ASK, 0, 146, 900, 80, 48),
                button("Yes", -220, -55, 320, 110, [call("Flow", "EXIT", "GameQuit")], YES),
                button("No", 220, -55, 320, 110, [call("Flow", "EXIT", "CloseExit")], NO),
            ]),
            modal("VersionError", 1200, 420, [
                text("Heading", "662", 0, 162, 1000, 80, 44),
                text("Message", "615", 0, 20, 1100, 160, 40),
                plain_text("YourId", "", 0, -120, 1100, 80, 32),
            ]),
        ])])


def mode_select():
    modes = []
    for name, sprite, row, blurb, scene in [("Stage", "UI/ModeStage", STAGE_TEXT, "657", "SongSelect"),
                                            ("Story", "UI/ModeStory", STORY_TEXT, "658", "StorySelect")]:
        # Each card starts low and glides up to the centre while it is on show, its line on a plate below it.
        modes.append(button(name, 0, -260, 700, 500, [call("Flow", "SceneMove", "Scenemove", scene)], row, sprite, 72,
                            extra=[{"type": "ModeAnimation", "center": "Canvas/Center"}],
                            children=[image("Blurb", 0, -330, 1100, 110, "UI/PromptPlate",
                                            children=[text("Line", blurb, 0, 4, 1040, 90, 40)])]))
    write_scene("06_ModeSelect", keepers() + [
        node("Flow", [{"type": "SceneMgr", "NowSceneNumber": MODE_SELECT}, {"type": "SceneMove"}]),
        canvas([
            screen("Backdrop", "UI/HubBack"),
            *heading("606", width=860),
            node("Center", [rect(0, -20, 10, 10)]),
            node("Modes", [rect(0, 0, 1920, 1080),
                           {"type": "ModeSelect", "previousButton": "Canvas/Prev", "nextButton": "Canvas/Next"}],
                 modes),
            button("Prev", -600, -20, 120, 160, [call("Canvas/Modes", "ModeSelect", "ChangeMode", -1)],
                   sprite="UI/ArrowLeft", dims=True),
            button("Next", 600, -20, 120, 160, [call("Canvas/Modes", "ModeSelect", "ChangeMode", 1)],
                   sprite="UI/ArrowRight", dims=True),
            back_button(),
        ])])


# --- Patches of scenes others made: what this script adds is named here and replaced on every run. The files keep
# their own layout: Options and the song selection are written the way they are laid out (format()), the stage
# scene is edited in place so nothing but the additions changes.

def format(v, ind=0):
    """JSON laid out as the hand-made scenes are: numbers' lists and one-key objects on one line."""
    pad, end = "  " * (ind + 1), "  " * ind
    if isinstance(v, dict):
        if not v:
            return "{}"
        if len(v) == 1 and not isinstance(next(iter(v.values())), (dict, list)):
            k, x = next(iter(v.items()))
            return "{" + json.dumps(k, ensure_ascii=False) + ": " + format(x) + "}"
        return "{\n" + ",\n".join(pad + json.dumps(k, ensure_ascii=False) + ": " + format(x, ind + 1)
                                   for k, x in v.items()) + "\n" + end + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        if all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v):
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        return "[\n" + ",\n".join(pad + format(x, ind + 1) for x in v) + "\n" + end + "]"
    return json.dumps(v, ensure_ascii=False)


def brace_end(text, start):
    """The index just past the object or list opening at text[start]."""
    depth, i, in_string = 0, start, False
    while True:
        ch = text[i]
        if in_string:
            if ch == "\\":
                i += 1
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch in "{[":
            depth += 1
        elif ch in "}]":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1


def remove_object(text, indent, name):
    """Removes the object named `name` written at `indent` spaces (with the comma before it), if there."""
    marker = "\n" + " " * indent + "{\n" + " " * (indent + 2) + json.dumps("name") + ": " + json.dumps(name) + ","
    at = text.find(marker)
    if at < 0:
        return text
    start = at + 1 + indent
    end = brace_end(text, start)
    comma = text.rfind(",", 0, at)
    return text[:comma] + text[end:]


def insert_after(text, anchor, indent, obj):
    at = text.index(anchor) + len(anchor)
    return text[:at] + ",\n" + " " * indent + format(obj, indent // 2) + text[at:]


def find(o, name):
    if o["name"] == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None


def top(objects, name):
    return next(o for o in objects if o["name"] == name)


def replace_child(parent, child):
    kids = [c for c in parent.get("children", []) if c["name"] != child["name"]]
    parent["children"] = kids + [child]


def replace_top(objects, obj):
    objects[:] = [o for o in objects if o["name"] != obj["name"]] + [obj]


# The stage's words: each text written on one line in the stage scene, and the row it shows.
STAGE_TEXTS = [('"text": "Paused"', "14"), ('"text": "Resume"', "15"), ('"text": "Game Over"', "20"),
               ('"text": "Photo"', "631"), ('"text": "Back"', BACK)]


def song_select():
    path = scenes / "SongSelect.json"
    doc = json.loads(path.read_text())
    objects = doc["objects"]
    replace_top(objects, node("Flow", [{"type": "SceneMgr", "NowSceneNumber": SONG_SELECT},
                                       {"type": "frontend.SongSelect"}, {"type": "CharaBtn"}]))
    c = top(objects, "Canvas")
    next(k for k in c["components"] if k["type"] == "Canvas")["screen_match_mode"] = 1  # as the other screens
    # Each page has its own start button; the backdrop and the heading's ribbon go first, under everything.
    c["children"] = [k for k in c["children"] if k["name"] not in ("Play", "Backdrop", "Banner", "Heading")]
    c["children"][:0] = [screen("Backdrop", "UI/SongSelectBack"), *heading("617")]
    replace_child(c, back_button())
    # The paging buttons show the drawn arrows in place of their text.
    for name, sprite in (("Prev", "UI/ArrowLeft"), ("Next", "UI/ArrowRight")):
        arrow = find(c, name)
        arrow["components"][0]["size_delta"] = [120, 160]
        arrow["components"][1] = {"type": "Image", "sprite": sprite}
        next(k for k in arrow["components"] if k["type"] == "Button")["disabled_tint"] = DIMMED
        arrow.pop("children", None)
    pages = find(c, "Content")["children"]
    # One dot per page under the pages, collected by the paging view.
    snap = next(k for k in find(c, "Song image")["components"] if k["type"] == "ScrollSnapRect")
    snap.update({"unselectedPage": "UI/PageDot", "selectedPage": "UI/PageDotOn", "pageSelectionIcons": "Canvas/PageDots"})
    # The dots on a dark plate, so they read over the shelves.
    replace_child(c, image("DotsPlate", 0, -235, 60 * len(pages) + 60, 90, "UI/PromptPlate"))
    replace_child(c, node("PageDots", [rect(0, -235, 60 * len(pages), 40)],
                          [image(f"Dot{n}", 60 * n - 30 * (len(pages) - 1), 0, 40, 40, "UI/PageDot")
                           for n in range(len(pages))]))
    for n, page in enumerate(pages):
        # The page is a frame holding the song's record: its picture on the disk, the title and start beside it.
        page["components"][1] = {"type": "Image", "sprite": "UI/SongCard", "image_type": 1}
        replace_child(page, image("Record", -270, 0, 400, 400, "UI/RecordDisk",
                                  children=[image("Disk", 0, 0, 190, 190, f"SongImage/Disk_{n}")]))
        for name, y in (("Title", 60), ("Number", -80)):
            place = find(page, name)["components"][0]
            place["anchored_position"] = [200, y]
            place["size_delta"] = [540, place["size_delta"][1]]
        replace_child(page, button("Start", 200, -180, 360, 100, [
            call("Canvas/Song image", "ScrollSnapRect", "LastPosition"),
            call("UIJudgement", "UIJudgement", "SoundStop"),
            call("Flow", "frontend.SongSelect", "Click", n),
            call("Flow", "CharaBtn", "StartClick", "Stage"),
        ], "605"))
    replace_child(c, levels())
    path.write_text(format(doc) + "\n")


def levels():
    """The song's three levels under its page: a badge each, the number in its star (the song's preview writes
    it), the level's name beside."""
    kids = []
    for i, (name, row) in enumerate((("Easy", "650"), ("Normal", "651"), ("Hard", "652"))):
        x = -340 + 340 * i
        kids += [image(f"{name}Badge", x, 0, 300, 104, f"UI/Level{name}",
                       children=[text("Caption", row, 48, 2, 190, 80, 36)]),
                 plain_text(name, "0", x - 98, 0, 80, 80, 40, INK)]
    return node("Levels", [rect(0, -330, 1000, 110)], kids)


def slider(name, y, mixer, operation, extra=None):
    """A volume slider: the track, the fill the slider stretches up to its value, the handle it moves."""
    me = f"Canvas/SoundPanel/{name}"
    fill = node("Fill", [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                          "anchored_position": [0, 0], "size_delta": [0, 0]},
                         {"type": "Image", "sprite": "UI/SliderFill", "image_type": 1}])
    handle = image("Handle", 0, 0, 72, 72, "UI/SliderHandle")
    return image(name, 140, y, 760, 40, "UI/SliderBack", children=[fill, handle], extra=[
        {"type": "Slider", "min_value": -40, "max_value": 0, "value": 0, "fill_rect": f"{me}/Fill",
         "handle_rect": f"{me}/Handle", "on_value_changed": [call(me, mixer, operation)]},
        {"type": mixer, "audioSlider": me, "masterMixer": "Audio/Master", **(extra or {})}])


def choice(name, x, y, row, target, operation, arg):
    """One of a few choices: a chip showing a switch, on while it is the chosen one (the options switch them)."""
    return button(name, x, y, 320, 110, [call(target, "OptionSwitch", operation, arg)], sprite=None, colour=CLEAR, children=[
        image("Chosen", 0, 0, 320, 110, "UI/ChipOn", active=False,
              children=[image("Switch", -100, 4, 96, 48, "UI/ToggleOn")]),
        image("Other", 0, 0, 320, 110, "UI/Chip", children=[image("Switch", -100, 4, 96, 48, "UI/Toggle")]),
        text("Label", row, 50, 4, 190, 100, 36)])


def sound_switch(x, y):
    """The game's sound on or off: a chip like the other choices, lit with its switch on and "On" while the sound
    plays, dark with "Off" while it is off (the music slider's mixer shows the one that holds)."""
    looks = [image(name, 0, 0, 320, 110, chip, active=name == "On",
                   children=[image("Switch", -100, 4, 96, 48, toggle), text("Label", row, 50, 4, 190, 100, 36)])
             for name, chip, toggle, row in (("On", "UI/ChipOn", "UI/ToggleOn", "663"),
                                             ("Off", "UI/Chip", "UI/Toggle", "664"))]
    return button("Mute", x, y, 320, 110, [call("Canvas/SoundPanel/MusicSlider", "VolumeMixer", "ToggleAudioVolume")],
                  sprite=None, colour=CLEAR, children=looks)


def option_tab(n, x, row, icon):
    return button(f"Tab{n}", x, 0, 360, 100, [call("Canvas", "OptionSwitch", "OptionNumber", n)], sprite=None,
                  colour=CLEAR,
                  children=[image("On", 0, 0, 360, 100, "UI/TabOn", active=False),
                            image("Off", 0, 0, 360, 100, "UI/Tab"),
                            image("Icon", -125, 2, 64, 64, f"UI/Icon{icon}"),
                            text("Label", row, 35, 2, 250, 90, 40)])


def options_canvas():
    label = lambda name, row, y: text(name, row, -500, y, 360, 90, 44, align=LEFT)
    sound = node("SoundPanel", [rect(0, -40, 1400, 600)], [
        label("MusicLabel", "9", 170),
        slider("MusicSlider", 170, "VolumeMixer", "AudioControl",
               {"soundOn": "Canvas/SoundPanel/Mute/On", "soundOff": "Canvas/SoundPanel/Mute/Off"}),
        label("SFXLabel", "10", 30), slider("SFXSlider", 30, "SFXMixer", "SFXControl"),
        label("MuteLabel", "622", -110), sound_switch(-170, -110),
    ])
    keys = []
    for i, (key, row) in enumerate((("C", "653"), ("Z", "654"), ("X", "655"))):
        x = -170 + 340 * i
        keys += [image(f"Key{key}", x - 100, -140, 96, 96, "UI/KeyCap",
                       children=[plain_text("Letter", key, 0, 8, 96, 80, 48, INK)]),
                 text(f"{key}Label", row, x + 60, -140, 200, 90, 38, align=LEFT)]
    controls = node("ControlsPanel", [rect(0, -40, 1400, 600)], [
        label("LayoutLabel", "623", 170),
        *[choice(f"Layout{i}", -170 + 340 * i, 170, f"62{4 + i}", "Canvas", "ButtonOption", i) for i in range(3)],
        label("BackgroundLabel", "627", 30),
        *[choice(f"Background{i}", -170 + 340 * i, 30, f"62{8 + i}", "Canvas", "BackGroundOption", i)
          for i in range(2)],
        label("KeysLabel", "656", -140),
        *keys,
    ], active=False)
    languages = ["한국어", "English", "日本語", "简体中文", "繁體中文", "Deutsch", "Español", "Français", "Tiếng Việt",
                 "ไทย", "Русский", "Italiano", "Português", "Türkçe", "Bahasa Indonesia"]
    language = node("LanguagePanel", [rect(0, -40, 1400, 600)], [
        label("LanguageLabel", "11", 170),
        image("Dropdown", 100, 170, 640, 100, "UI/Dropdown", extra=[{
            "type": "Dropdown", "options": languages, "caption_text": "Canvas/LanguagePanel/Dropdown/Caption",
            "on_value_changed": [call("Canvas", "OptionSwitch", "LanguageList", 0)],
            # Fifteen languages in three columns of five, under the drop-down and over the page.
            "list_sprite": "UI/DropdownList", "item_sprite": "UI/DropdownItem",
            "chosen_item_sprite": "UI/DropdownItemOn", "item_height": 84, "list_width": 1260, "list_padding": 24,
            "columns": 3}],
            children=[plain_text("Caption", "English", -50, 4, 500, 90, 44)]),
        text("Note", "660", 0, 20, 1200, 90, 36, colour="#f4e3c3"),
    ], active=False)
    switch = {"type": "OptionSwitch", "MusicVol": "Canvas/SoundPanel/MusicSlider",
              "VfxVol": "Canvas/SoundPanel/SFXSlider", "thedropdown": "Canvas/LanguagePanel/Dropdown",
              "emailus": "Canvas/Contact",
              "optiontabs": ["Canvas/SoundPanel", "Canvas/ControlsPanel", "Canvas/LanguagePanel"],
              "opttabsprites": [f"Canvas/TabBar/Tab{i}/On" for i in range(3)],
              "disablesprites": [f"Canvas/TabBar/Tab{i}/Off" for i in range(3)],
              "buttontabs": [f"Canvas/ControlsPanel/Layout{i}/Chosen" for i in range(3)],
              "disablebutton": [f"Canvas/ControlsPanel/Layout{i}/Other" for i in range(3)],
              "backgrounds": [f"Canvas/ControlsPanel/Background{i}/Chosen" for i in range(2)],
              "backgdisable": [f"Canvas/ControlsPanel/Background{i}/Other" for i in range(2)]}
    c = canvas([
        screen("Backdrop", "UI/OptionsBack"),
        *heading(OPTIONS_TEXT),
        # The page the tabs open, under the tabs so they sit on its top edge.
        image("Page", 0, -40, 1500, 620, "UI/Panel"),
        node("TabBar", [rect(0, 300, 1400, 100)], [option_tab(0, -380, "620", "Sound"),
                                                   option_tab(1, 0, "621", "Controls"),
                                                   option_tab(2, 380, "11", "Language")]),
        sound, controls, language,
        button("Save", 0, -425, 400, 110, [call("Canvas", "OptionSwitch", "SaveOpn")], "12"),
        # Shown once the consent was asked.
        button("Contact", 660, -425, 400, 110, [call("GDPR", "GDPRPOPUP", "ContactUs")], "630", active=False),
        back_button(),
        consent_panel(),
    ])
    c["components"].append(switch)
    return c


def options():
    path = scenes / "Options.json"
    doc = json.loads(path.read_text())
    objects = doc["objects"]
    # The screen is ours whole; the holders before it (options, events, consent) stay as they are.
    objects[:] = [o for o in objects if o["name"] not in ("Canvas", "Flow")]
    objects += [options_canvas(), node("Flow", [{"type": "SceneMgr", "NowSceneNumber": OPTIONS}])]
    path.write_text(format(doc) + "\n")


# The stage's panels draw their buttons with the stage art's own button picture.
STAGE_BUTTON = "Sprites/HUD/Button"


def stage():
    path = scenes / "Stage.json"
    text = path.read_text()
    # The restart index and the back history; the derived scenes (tutorial, mapping) set their own index.
    flow = node("Flow", [{"type": "frontend.Scene", "scenenumber": STAGE}, {"type": "SceneRestart"},
                         {"type": "SceneMgr", "NowSceneNumber": STAGE}])
    text = remove_object(text, 4, "Flow")
    end = text.rindex("\n  ]\n}")
    text = text[:end] + ",\n    " + format(flow, 2) + text[end:]
    # The pause panel's restart and back, after its resume button (only the panel's own: the game-over card has
    # buttons of its own at the same depth).
    panel_start = text.rindex("{", 0, text.index('"name": "PausePanel"'))
    panel_end = brace_end(text, panel_start)
    panel = text[panel_start:panel_end]
    for name in ("Restart", "Back"):
        panel = remove_object(panel, 12, name)
    text = text[:panel_start] + panel + text[panel_end:]
    resume_end = brace_end(text, text.index("{", text.index('"name": "Resume"') - 40))
    # The resume button gets the buttons' look (a plain white image left its white label unreadable).
    resume_start = text.index("{", text.index('"name": "Resume"') - 40)
    resume = text[resume_start:resume_end].replace('{"type": "Image"}', '{"type": "Image", "sprite": "UI/Button"}', 1)
    text = text[:resume_start] + resume + text[resume_end:]
    resume_end = resume_start + len(resume)
    anchor = text[:resume_end]
    restart = button("Restart", 0, -30, 400, 120, [call("Flow", "SceneRestart", "RestartCilck")], "619",
                     sprite=STAGE_BUTTON)
    back = button("Back", 0, -190, 400, 120, [call("Flow", "SceneMgr", "ExitClick")], BACK, sprite=STAGE_BUTTON)
    text = insert_after(anchor, anchor, 12, back) + text[resume_end:]
    text = insert_after(text[:resume_end], text[:resume_end], 12, restart) + text[resume_end:]
    # The result's way back: to the scene before (the song selection, on the page it was left on).
    goto = text.index('"name": "GotoSelect"')
    button_at = text.rindex("{", goto, text.index('"type": "Button"', goto))
    button_end = brace_end(text, button_at)
    text = text[:button_at] + format({"type": "Button", "on_click": [call("Flow", "SceneMgr", "ExitClick")]}, 10) + \
        text[button_end:]
    # The words on the stage's panels, each a text component written on one line: the row follows it.
    for shown, row in STAGE_TEXTS:
        at = 0
        while (at := text.find(shown, at)) >= 0:
            line_start = text.rindex("\n", 0, at) + 1
            line_end = text.index("\n", at)
            line = text[line_start:line_end]
            indent = line[:len(line) - len(line.lstrip())]
            localised = '{"type": "TextLocalize", "_ID": ' + json.dumps(row) + "}"
            next_line = text[line_end + 1:text.index("\n", line_end + 1)].strip()
            if not next_line.startswith(localised):
                if line.endswith("},"):
                    text = text[:line_end] + "\n" + indent + localised + "," + text[line_end:]
                else:
                    text = text[:line_end] + ",\n" + indent + localised + text[line_end:]
            at = line_end
    json.loads(text)  # still one valid scene
    path.write_text(text)


# --- Text rows and placeholder sprites

def text_rows():
    path = resources / "LocalizeText/LocalizeMonkey.json"
    table = json.loads(path.read_text())
    rows = [r for r in table["Data"] if r["ID"] not in ROWS]
    # Each row goes in ID order among the numbered rows, so the other screens' ranges in between keep their place.
    for row_id, (english, korean) in sorted(ROWS.items(), key=lambda kv: int(kv[0])):
        r = {"ID": row_id}
        for lang in LANGUAGES:
            r[lang] = korean if lang == "Korean" else english
        at = next((i for i, x in enumerate(rows) if x["ID"].isdigit() and int(x["ID"]) > int(row_id)), len(rows))
        rows.insert(at, r)
    table["Data"] = rows
    path.write_text(json.dumps(table, ensure_ascii=False, indent=1) + "\n")


def sprites():
    for name, (size, colour) in SPRITES.items():
        path = resources / f"{name}.sprite.json"
        if path.exists():
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(json.dumps({"size": size, "pivot": [0.5, 0.5], "color": colour}) + "\n")


sprites()
text_rows()
logo()
title()
first_choice()
loading()
hub()
mode_select()
song_select()
options()
stage()
print("front-end scenes written; now run tools/content/tutorial_scene.py and tools/content/mapping_scene.py")
