#!/usr/bin/env python3
"""Writes the shop scene (content/scenes/Shop.json), the 45 draw cards (content/resources/Cards/) and the shop's rows
of the game's text table, from the roster below. The scene is two views on one back wall, switched by the tabs at
the top: the shop (characters to take, the character looked at, the palette draw, the shop's news) and the
inventory (the owned characters, their palettes, choose and save). Each object's name says what it shows; places
are canvas units (1920 × 1080, the centre at 0, 0), and a picture inside a placed object fills it."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
# Each character's stage template (its gauges come from there).
TEMPLATES = [
    json.loads((ROOT / "resources" / "Characters" / f"Chara_{c}.json").read_text())
    for c in range(1, 10)
]

# Rows of the game's text table this scene shows: (English, Korean). 6 "Shop", 7 "Inventory", 12 "Save",
# 13 "Back", 601 "Confirm" and 602–604 (the first three names) are the front end's.
ROWS = {
    "690": ("Take a character", "캐릭터 데려가기"),
    "691": ("Palette draw", "팔레트 뽑기"),
    "692": ("Shop news", "상점 소식"),
    "693": ("New friends join you for free, and each draw unlocks four new palettes.",
            "새 친구는 무료로 데려갈 수 있고, 뽑기 한 번에 새 팔레트 네 개가 열려요."),
    "694": ("Not for 48 h", "48시간 동안 숨기기"),
    "695": ("Life", "체력"),
    "696": ("Auto", "자동"),
    "697": ("Range", "판정"),
    "698": ("New palettes!", "새 팔레트!"),
    "699": ("Palettes", "팔레트"),
    "700": ("Get this palette from the draw", "이 팔레트는 뽑기에서 얻어요"),
    "701": ("Draw 4", "4개 뽑기"),
    "702": ("Take", "데려가기"),
    "703": ("All owned", "모두 보유"),
    "704": ("Rei", "레이"),
    "705": ("Kai", "카이"),
    "706": ("Nori", "노리"),
    "707": ("Tami", "타미"),
    "708": ("Oki", "오키"),
    "709": ("Vex", "벡스"),
}
LANGUAGES = ["Korean", "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "German", "Spanish",
             "French", "Vietnamese", "Thai", "Russian", "Italian", "Portuguese", "Turkish", "Indonesian"]
SHOP, INVENTORY, SAVE, BACK, CONFIRM = "6", "7", "12", "13", "601"
NAMES = ["602", "603", "604", "704", "705", "706", "707", "708", "709"]

INK, PAPER = "#1e1a2e", "#fff8ec"
# Laid over the picture of a palette or character not owned yet (the palette's slate, so it reads as switched off).
LOCKED_TINT = "#6f7590"
# Each gauge its own colour over the white segment picture: life rose, automatic hits amber, judging range sky.
GAUGE_TINT = {"Life": "#e8608c", "Auto": "#f5b341", "Range": "#63c5f0"}


# Gauge values per character (life, automatic hits, judging range), five segments each, from the templates.
def gauges(c):
    info = next(ch for ch in TEMPLATES[c - 1]["object"]["children"] if ch["name"] == "CharacterInfo")
    i = info["components"][0]
    return min(5, round(i["Life"] / 2)), min(5, int(i["AutoHitting"])), min(5, round(i["bonusJudge"] * 10) + 1)


def palette_sprite(c, p):
    return f"Shop/Palette_Chara0{c}_{'ABCDE'[p]}"


def card_sprite(c, k):
    return f"Shop/Card_Chara0{c}_{k}"


def chara_card(c):
    return f"UI/CharaCard_{c}"


# ---------------------------------------------------------------------------------------------------- pieces

# Frames and panels drawn to be stretched: their corners keep their size (nine-sliced by the sprite's border).
SLICED = {"UI/Panel", "UI/PopupPanel", "Shop/Tab", "Shop/TabOn", "Shop/GaugeBack", "Shop/NamePlate", "Shop/Socket"}

FILL = {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "anchored_position": [x, y],
            "size_delta": [w, h]}


def obj(name, at=None, sprite=None, colour=None, children=None, active=True, extra=None, scale=None):
    """An object: placed at `at` (x, y, w, h), filling its parent when it draws and has no place of its own, or a
    see-through holder when it neither draws nor has a place."""
    comps = []
    if sprite or colour:
        img = {"type": "Image"}
        if sprite:
            img["sprite"] = sprite
            if sprite in SLICED:
                img["image_type"] = 1
        if colour:
            img["color"] = colour
        comps.append(img)
    comps += extra or []
    if at:
        comps.insert(0, rect(*at))
    elif comps and any(c["type"] in ("Image", "Text", "Button") for c in comps):
        comps.insert(0, dict(FILL))
    o = {"name": name, "components": comps}
    if scale:
        o["scale"] = scale
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def text(name, row, at=None, size=34, colour=PAPER, align=4):
    return obj(name, at, extra=[{"type": "Text", "text": "", "font_size": size, "alignment": align, "color": colour},
                                {"type": "TextLocalize", "_ID": row}])


def call(target, component, operation, arg=None):
    c = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, at, calls, sprite="Shop/WideButton", row=None, size=38, colour=PAPER, children=None):
    kids = [text("Label", row, size=size, colour=colour)] if row else []
    return obj(name, at, sprite, extra=[{"type": "Button", "on_click": calls}], children=kids + (children or []))


def back_button():
    # The back button's own shape; its chevron takes the left end, the word the rest.
    return button("Back", (-830, 478, 200, 100), [call("SceneMgr", "SceneMgr", "ExitClick")], "UI/BackButton",
                  children=[text("Label", BACK, (18, 4, 140, 70), 34)])


def view_tabs(shown):
    """The two tabs at the top: the view on show stands bright, the other switches to it."""
    switch = [call("InventoryManager", "InventoryManager", "clicked")]
    out = []
    for name, row, x in (("ShopTab", SHOP, -190), ("InventoryTab", INVENTORY, 190)):
        at = (x, 478, 360, 100)
        if name == shown:
            out.append(obj(name, at, "Shop/ViewTabOn", children=[text("Label", row, (0, -2, 320, 70), 40, INK)]))
        else:
            out.append(button(name, at, switch, "Shop/ViewTab", children=[text("Label", row, (0, -8, 320, 60), 36)]))
    return {"name": "Bar", "components": [], "children": out}


def panel(name, at, caption=None, sprite="UI/Panel"):
    """A framed panel; with a caption it is the banded panel, the caption in its band."""
    if caption:
        w, h = at[2], at[3]
        return obj(name, at, "UI/PopupPanel", children=[text("Caption", caption, (0, h / 2 - 50, w - 80, 64), 38)])
    return obj(name, at, sprite)


def tab(path, screen, c, at, locks=False):
    """A character tab: a toggle whose value event chooses the character (the screen keeps one tab on). Its face
    is the character's first palette; in the inventory a lock lies under the face, bared when the face is hidden
    for a character not owned."""
    x, y, s = at
    face = round(s * 0.8)
    kids = ([obj("Lock", (0, 0, face, face), "Shop/Lock")] if locks else []) + \
        [obj("Face", (0, 0, face, face), palette_sprite(c, 0)), obj("On", sprite="Shop/TabOn")]
    return obj(f"Tab{c}", (x, y, s, s), "Shop/Tab", children=kids,
               extra=[{"type": "Toggle", "is_on": False, "graphic": f"{path}/Tab{c}/On",
                       "on_value_changed": tab_calls(screen, c)}])


def tab_calls(screen, c):
    life, auto, rng = gauges(c)
    out = [call(SCREEN_PATH[screen], screen, "setnumber", c - 1), call(SCREEN_PATH[screen], screen, "SetLife", life),
           call(SCREEN_PATH[screen], screen, "SetAuto", auto), call(SCREEN_PATH[screen], screen, "SetRange", rng)]
    if screen == "InventoryManager":
        out.append(call(SCREEN_PATH[screen], screen, "SkinnumberReset"))
    return out


SCREEN_PATH = {"ShopSwitch": "ShopCanvas/ShopSwitch", "InventoryManager": "InventoryManager"}


def gauges_block(x, y, width, step, captions_left):
    """Three gauges with their captions: beside them (`captions_left`) or above them. Returns the caption and
    back objects and the five segments of each."""
    seg_w = step - 16
    backs, segments = [], []
    for n, (g, row) in enumerate((("Life", "695"), ("Auto", "696"), ("Range", "697"))):
        gy = y - n * (70 if captions_left else 100)
        if captions_left:
            backs.append(text(f"{g}Caption", row, (x - width / 2 - 110, gy, 190, 50), 32, align=5))
        else:
            backs.append(text(f"{g}Caption", row, (x - width / 2 + 100, gy + 44, 200, 44), 30, align=3))
        backs.append(obj(f"{g}Back", (x, gy, width, 40), "Shop/GaugeBack"))
        for i in range(5):
            segments.append(obj(f"{g}{i}", (x - 2 * step + step * i, gy, seg_w, 26), "Shop/GaugeFill",
                                GAUGE_TINT[g]))
    return backs + segments


def name_plates(prefix, at):
    return [obj(f"{prefix}{c}", at, "Shop/NamePlate", active=False,
                children=[text("Name", NAMES[c - 1], size=38, colour=INK)]) for c in range(1, 10)]


def canvas(name, children, components=None, order=0):
    c = {"type": "Canvas", "reference_resolution": [1920, 1080]}
    if order:
        c["sort_order"] = order
    return {"name": name, "components": [c] + (components or []), "children": children}


# ---------------------------------------------------------------------------------------------------- the shop

# The grid of the nine characters to take: three by three, each card over its Take button.
GRID_X, GRID_TOPS = (-825, -625, -425), (295, 40, -215)


def grid_cell(c):
    col, row = (c - 1) % 3, (c - 1) // 3
    return GRID_X[col], GRID_TOPS[row] - 93, GRID_TOPS[row] - 215  # x, the card's y, the Take button's y


def shop_canvas():
    sw = "ShopCanvas/ShopSwitch"
    tab_x0 = 325 - 4 * 118
    panels = {"name": "Panels", "components": [], "children": [
        panel("Characters", (-625, -50, 630, 900), "690"),
        panel("Look", (325, 130, 1230, 540)),
        panel("DrawPanel", (90, -335, 760, 330), "691"),
        # The shop's sign, behind the news pop-up: what the wall shows once the pop-up is put away.
        obj("Sign", (715, -335, 450, 330), "Shop/Sign")]}
    tabs = [tab(f"{sw}/Tabs", "ShopSwitch", c, (tab_x0 + 118 * (c - 1), 320, 100)) for c in range(1, 10)]
    takes = []
    for c in range(1, 10):
        x, _, ty = grid_cell(c)
        take = button(f"Take{c}", (x, ty, 180, 68), [call(f"ShopCanvas/Takers/Take{c}", f"Chara_0{c}", f"Chara0{c}Paid")],
                      "Shop/TakeButton", "702", 32)
        if c == 1:
            # The first character comes from the first choice only (its take handler does nothing): no Take
            # button that would do nothing, a lock instead while it is not owned.
            take["active"] = False
        takes.append(take)
    sprites = name_plates("Sprite", (520, 190, 480, 84))
    previews = [obj(f"Preview{c}", (-140, 60, 240, 320), chara_card(c), active=False) for c in range(1, 10)]
    selected = [obj(f"Selected{c}", (tab_x0 + 118 * (c - 1), 252, 120, 30), "Shop/Selected", active=False)
                for c in range(1, 10)]
    # The mark on the preview's corner: a present while the character is still to take, the seal once owned
    # (each a card the shop refreshes when ownership changes).
    purchased = [obj(f"Purchased{c}", (-30, 196, 100, 100), active=False,
                     extra=[{"type": "BuyActive", "CharaName": c, "Buy": f"{sw}/Purchased/Purchased{c}/Gift",
                             "Purchased": f"{sw}/Purchased/Purchased{c}/Seal"}],
                     children=[obj("Gift", sprite="Shop/Gift" if c > 1 else "Shop/Lock"),
                               obj("Seal", sprite="Shop/Stamp", active=False)])
                 for c in range(1, 10)]
    switch = {"name": "ShopSwitch", "components": [dict({"type": "ShopSwitch",
        "Sprites": [f"{sw}/Sprites/Sprite{c}" for c in range(1, 10)],
        "Selected": [f"{sw}/Selected/Selected{c}" for c in range(1, 10)],
        "purchased": [f"{sw}/Purchased/Purchased{c}" for c in range(1, 10)],
        "Preview": [f"{sw}/Preview/Preview{c}" for c in range(1, 10)],
        "LifeGauge": [f"{sw}/Gauges/Life{i}" for i in range(5)],
        "AutoGauge": [f"{sw}/Gauges/Auto{i}" for i in range(5)],
        "RangeGauge": [f"{sw}/Gauges/Range{i}" for i in range(5)]},
        **{f"Char0{c}": f"{sw}/Tabs/Tab{c}" for c in range(1, 10)},
        **{f"chara0{c}": f"{sw}/Takes/Take{c}" for c in range(1, 10)})],
        "children": [{"name": "Tabs", "components": [], "children": tabs},
                     {"name": "Takes", "components": [], "children": takes},
                     {"name": "Sprites", "components": [], "children": sprites},
                     {"name": "Selected", "components": [], "children": selected},
                     {"name": "Preview", "components": [], "children": previews},
                     {"name": "Purchased", "components": [], "children": purchased},
                     {"name": "Gauges", "components": [], "children": gauges_block(640, 70, 460, 88, True)}]}
    # Each card: the character's picture dimmed, with a present, while it is still to take; in full colour once
    # owned, and then a sunk plate over its Take button.
    cards = {"name": "Cards", "components": [], "children": []}
    for c in range(1, 10):
        x, cy, ty = grid_cell(c)
        base = f"ShopCanvas/Cards/Card{c}"
        cards["children"].append(
            {"name": f"Card{c}", "components": [{"type": "BuyActive", "CharaName": c, "Buy": f"{base}/Buy",
                                                 "Purchased": f"{base}/Owned", "OnEff": f"{base}/OwnedPlate"}],
             "children": [obj("Buy", (x, cy, 132, 176), chara_card(c), LOCKED_TINT,
                              children=[obj("Lock", (0, -122, 68, 68), "Shop/Lock")] if c == 1 else
                              [obj("Gift", (50, 70, 64, 64), "Shop/Gift")]),
                          obj("Owned", (x, cy, 132, 176), chara_card(c), active=False),
                          obj("OwnedPlate", (x, ty, 180, 68), "Shop/OwnedPlate", active=False)]})
    # The take handlers; a character's seal shows on its card the moment it is taken.
    takers = {"name": "Takers", "components": [], "children": []}
    for c in range(1, 10):
        x, cy, _ = grid_cell(c)
        takers["children"].append(
            {"name": f"Take{c}", "components": [{"type": f"Chara_0{c}"} | ({"Buyed": f"ShopCanvas/Takers/Take{c}/Buyed"} if c > 1 else {})],
             "children": [obj("Buyed", (x + 58, cy + 80, 64, 64), "Shop/Stamp", active=False)] if c > 1 else []})
    popup = {"name": "Popup", "components": [{"type": "ShopPopup", "ShopPop": "ShopCanvas/Popup/ShopPop"}],
             "children": [obj("ShopPop", (715, -335, 450, 330), "UI/PopupPanel", children=[
                 text("Caption", "692", (0, 115, 380, 64), 38),
                 text("Body", "693", (0, 0, 380, 130), 26),
                 button("NotFor48Hours", (0, -108, 300, 90), [call("ShopCanvas/Popup", "ShopPopup", "NoPopTwentyFour")],
                        row="694", size=30)])]}
    deck = [obj(f"Deck{i}", (-200 + 44 * i, -384 + 6 * i, 132, 176), "Shop/CardBack") for i in range(3)]
    drawing = obj("Drawing", active=False, children=[
        obj("Dim", (0, 0, 3000, 2000), colour="#141228c0"),
        obj("Frame", (0, 20, 1440, 640), "UI/PopupPanel",
            children=[text("Caption", "698", (0, 270, 800, 70), 44)]),
        *[obj(f"Slot{i}", (-495 + 330 * i, 10, 280, 373), extra=[{"type": "EmptyCard"}]) for i in range(4)],
        button("CloseResult", (0, -250, 300, 90), [call(f"ShopCanvas/Draw/Drawing/Slot{i}", "EmptyCard", "DeleteChilds")
                                                 for i in range(4)] + [call("ShopCanvas/Draw", "Gotcha", "CloseDraw")],
               row=CONFIRM)])
    draw = {"name": "Draw", "components": [{"type": "Gotcha", "GatchaButtonObject": "ShopCanvas/Draw/Drawing",
        "GatchaPayButton": "ShopCanvas/Draw/DrawButton", "Complete": "ShopCanvas/Draw/Complete",
        "Slot": [f"ShopCanvas/Draw/Drawing/Slot{i}" for i in range(4)],
        "Cardlist": [f"Cards/Chara0{c}_{k}" for c in range(1, 10) for k in "ABCDE"],
        "ResetGacha": "ShopCanvas/Draw/Drawing", "BackButton": "ShopCanvas/Draw/Back"}],
        "children": [{"name": "Deck", "components": [], "children": deck},
                     button("DrawButton", (230, -370, 300, 90), [call("ShopCanvas/Draw", "Gotcha", "UHaveMoney")],
                            row="701", size=40),
                     obj("Complete", (230, -372, 460, 140), "Shop/Complete", active=False,
                         children=[text("Label", "703", (0, 8, 280, 70), 38, INK)]),
                     back_button(), drawing]}
    return canvas("ShopCanvas", [panels, view_tabs("ShopTab"), switch, cards, takers, popup, draw],
                  [{"type": "CharaShop"}])


# ---------------------------------------------------------------------------------------------------- the inventory

PALETTE_PANEL = (425, -190)  # the centre of every character's palette panel


def inventory_canvas():
    inv = "InventoryManager"
    panels = {"name": "Panels", "components": [], "children": [
        panel("Roster", (0, 270, 1880, 270)), panel("Look", (-530, -190, 820, 620))]}
    tab_x = [-800 + 200 * (c - 1) for c in range(1, 10)]
    tabs = [tab(f"{inv}/Tabs", inv, c, (tab_x[c - 1], 332, 110), locks=True) for c in range(1, 10)]
    picks = [button(f"Pick{c}", (tab_x[c - 1], 228, 176, 60), [call(inv, inv, "setnumber", c - 1)], "Shop/NameButton",
                    NAMES[c - 1], 28) for c in range(1, 10)]
    sprites = name_plates("Sprite", (-330, 60, 380, 80))
    previews = [obj(f"Preview{c}", (-730, -170, 270, 360), chara_card(c), active=False) for c in range(1, 10)]
    selected = [obj(f"Selected{c}", (tab_x[c - 1], 174, 140, 34), "Shop/Selected", active=False) for c in range(1, 10)]
    panels_of = []
    for c in range(1, 10):
        buttons, kids = {}, [text("Caption", "699", (0, 262, 600, 56), 38)]
        pager = f"{inv}/Palettes/Panel{c}/Pager"
        for p in range(1, 6):
            x = -400 + 200 * (p - 1)
            # Each palette's socket, then its button; its mirrored twin, smaller, at its lower right.
            for prefix, at in (("Skins", (x - 22, 150, 140, 140)), ("Skinsr", (x + 62, 106, 86, 86))):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                kids.append(obj(name, at, "Shop/Socket"))
            for prefix, at, scale in (("Skin", (x - 22, 150, 120, 120), None), ("Skinr", (x + 62, 106, 72, 72), [-1, 1, 1])):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                b = button(name, at, [call(pager, "PaletteManager", "ChooseOption", p - 1)], palette_sprite(c, p - 1))
                if scale:
                    b["scale"] = scale
                kids.append(b)
        kids.append({"name": "Pager", "components": [{"type": "PaletteManager", "Colorlist": [f"{pager}/Palette{p}" for p in range(5)]}],
                     "children": [obj("Frame", (0, -60, 250, 250), "Shop/Socket")] +
                                 [obj(f"Palette{p}", (0, -60, 220, 220), palette_sprite(c, p), active=False) for p in range(5)] +
                                 [button("Back", (-250, -60, 96, 128), [call(pager, "PaletteManager", "BackOption")], "UI/ArrowLeft"),
                                  button("Next", (250, -60, 96, 128), [call(pager, "PaletteManager", "NextOption")], "UI/ArrowRight")]})
        panels_of.append({"name": f"Panel{c}", "active": c == 1,
                          "components": [rect(*PALETTE_PANEL, 1030, 620), {"type": "Image", "sprite": "UI/Panel", "image_type": 1},
                                         dict({"type": f"PaletteShop{c}", "LockedTint": LOCKED_TINT}, **buttons)], "children": kids})
    px, py = PALETTE_PANEL
    choose = (px - 150, py - 245, 300, 90)
    manager = dict({"type": "InventoryManager",
        "Sprites": [f"{inv}/Sprites/Sprite{c}" for c in range(1, 10)],
        "Selected": [f"{inv}/Selected/Selected{c}" for c in range(1, 10)],
        "Preview": [f"{inv}/Preview/Preview{c}" for c in range(1, 10)],
        "OKButton": f"{inv}/Choose/OK",
        "LifeGauge": [f"{inv}/Gauges/Life{i}" for i in range(5)],
        "AutoGauge": [f"{inv}/Gauges/Auto{i}" for i in range(5)],
        "RangeGauge": [f"{inv}/Gauges/Range{i}" for i in range(5)],
        "Palettes": [f"{inv}/Palettes/Panel{c}" for c in range(1, 10)], "LockedTint": LOCKED_TINT},
        **{f"Char0{c}": f"{inv}/Tabs/Tab{c}" for c in range(1, 10)},
        # A character's face on its tab is shown only while it is owned, baring the lock beneath.
        **{f"ButtonDisabler{c}": f"{inv}/Tabs/Tab{c}/Face" for c in range(1, 10)},
        **{f"chara0{c}": f"{inv}/Picks/Pick{c}" for c in range(1, 10)})
    # The confirm button puts itself in and out of view by its own position: in view it stands at its holder's
    # centre, over the words that say why a palette cannot be chosen.
    ok = obj("OK", (0, 0, 300, 90), "Shop/WideButton", children=[text("Label", CONFIRM, size=38)],
             extra=[{"type": "Button", "on_click": [call(f"{inv}/Choose/OK", "ButtonActive", "OkButton")]},
                    {"type": "ButtonActive"}])
    return canvas(inv, [panels, view_tabs("InventoryTab"), back_button(),
                        {"name": "Tabs", "components": [], "children": tabs},
                        {"name": "Picks", "components": [], "children": picks},
                        {"name": "Sprites", "components": [], "children": sprites},
                        {"name": "Selected", "components": [], "children": selected},
                        {"name": "Preview", "components": [], "children": previews},
                        {"name": "Gauges", "components": [], "children": gauges_block(-340, -60, 380, 74, False)},
                        {"name": "Palettes", "components": [], "children": panels_of},
                        text("Locked", "700", (choose[0], choose[1], 270, 84), 24),
                        obj("Choose", choose, children=[ok]),
                        button("Save", (px + 170, py - 245, 280, 90), [call(inv, inv, "CharaUpdate")], row=SAVE)],
                  [manager])


def frame_canvas():
    """Below both views: the shop's back wall, and the switch that shows one view at a time."""
    return canvas("ShopFrame", [obj("Wall", sprite="Shop/Back"),
                                obj("Switch", extra=[{"type": "Switching", "sprite": ["ShopCanvas", "InventoryManager"]}])],
                  order=-1)


# ---------------------------------------------------------------------------------------------------- output

def text_rows():
    path = ROOT / "resources" / "LocalizeText" / "LocalizeMonkey.json"
    table = json.loads(path.read_text())
    rows = [r for r in table["Data"] if r["ID"] not in ROWS]
    block = [{"ID": row, **{lang: korean if lang == "Korean" else english for lang in LANGUAGES}}
             for row, (english, korean) in ROWS.items()]
    # The block goes in ID order among the numbered rows.
    at = next((i for i, r in enumerate(rows) if r["ID"].isdigit() and int(r["ID"]) > int(min(ROWS, key=int))),
              len(rows))
    table["Data"] = rows[:at] + block + rows[at:]
    path.write_text(json.dumps(table, ensure_ascii=False, indent=1) + "\n")


def main():
    for c in range(1, 10):
        for k in "ABCDE":
            path = ROOT / "resources" / "Cards" / f"Chara0{c}_{k}.json"
            path.parent.mkdir(parents=True, exist_ok=True)
            # A drawn card fills the slot it lands in.
            card = obj(f"Chara0{c}_{k}", sprite=card_sprite(c, k))
            path.write_text(json.dumps({"object": card}, indent=1) + "\n")
    scene = {"objects": [{"name": "ShopSys", "components": [{"type": "ShopSys"}, {"type": "CharaMgr"}]},
                         {"name": "OptionMgr", "components": [{"type": "OptionMgr", "masterMixer": "Audio/Master"}]},
                         # The back button returns to the screen before (the history the options holder keeps).
                         {"name": "SceneMgr", "components": [{"type": "SceneMgr", "NowSceneNumber": 10}]},
                         {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
                         # The frame comes last, so the switch finds both views awake when it wakes.
                         shop_canvas(), inventory_canvas(), frame_canvas()]}
    (ROOT / "scenes" / "Shop.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
    text_rows()


if __name__ == "__main__":
    main()
