#!/usr/bin/env python3
"""Writes the shop scene (content/scenes/Shop.json) and the 45 draw cards (content/resources/Cards/) from the
roster below. Pictures are the agreed sprites (Shop/..., UI/CharaCard_N, UI/Button ...); a sprite the art has not
delivered yet is written as a flat placeholder of its size, in the palette's colour where it shows one, and never
over a file that is already there. Each object's name says what it shows."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
# Each character's stage template (its gauges come from there).
PALETTES = [
    json.loads((ROOT / "resources" / "Characters" / f"Chara_{c}.json").read_text())
    for c in range(1, 10)
]


# The five palettes' outfit colours of each character, from the characters' look (content/art/characters.json).
LOOKS = json.loads((ROOT / "art" / "characters.json").read_text())["characters"]


def colours(c):
    palettes = LOOKS[c - 1]["palettes"]
    return [palettes[x]["outfit"] for x in "ABCDE"]


# Gauge values per character (life, automatic hits, judging range), five segments each, from the templates.
def gauges(c):
    info = next(ch for ch in PALETTES[c - 1]["object"]["children"] if ch["name"] == "CharacterInfo")
    i = info["components"][0]
    return min(5, round(i["Life"] / 2)), min(5, int(i["AutoHitting"])), min(5, round(i["bonusJudge"] * 10) + 1)


# Placeholder sizes of the sprites this scene names, until the art replaces them.
SIZES = {"Shop/Tab": [160, 160], "Shop/TabOn": [160, 160], "Shop/GaugeBack": [320, 32], "Shop/GaugeFill": [56, 24],
         "Shop/CardBack": [240, 320], "UI/Button": [240, 80], "UI/BackButton": [200, 100],
         "UI/PopupPanel": [800, 500], "UI/Panel": [600, 600]}
COLOURS = {"Shop/TabOn": "#ffd040", "Shop/GaugeBack": "#404048", "Shop/GaugeFill": "#40c0ff"}


def placeholder(name, size, colour="#c0c0c0"):
    path = ROOT / "resources" / (name + ".sprite.json")
    if path.exists():
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps({"size": size, "pivot": [0.5, 0.5], "color": colour}) + "\n")


def palette_sprite(c, p):
    return f"Shop/Palette_Chara0{c}_{'ABCDE'[p]}"


def card_sprite(c, k):
    return f"Shop/Card_Chara0{c}_{k}"


def chara_card(c):
    return f"UI/CharaCard_{c}"


# Frames and panels drawn to be stretched: their corners keep their size (nine-sliced by the sprite's border).
SLICED = {"UI/Panel", "UI/PopupPanel", "UI/Button", "UI/ButtonPressed", "Shop/Tab", "Shop/TabOn", "Shop/GaugeBack"}


def picture(sprite):
    return {"type": "Image", "sprite": sprite, **({"image_type": 1} if sprite in SLICED else {})}


def box(name, colour=None, children=None, active=True, extra=None, sprite=None):
    comps = [picture(sprite)] if sprite else [{"type": "Image", "color": colour}] if colour else []
    o = {"name": name, "components": comps + (extra or [])}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def button(name, calls, sprite="UI/Button"):
    return box(name, sprite=sprite, extra=[{"type": "Button", "on_click": calls}])


def tab(path, screen, screen_path, c):
    """A character tab: a toggle whose value event chooses the character (the screen keeps one tab on)."""
    return box(f"Tab{c}", sprite="Shop/Tab", extra=[{"type": "Toggle", "is_on": False, "graphic": f"{path}/Tab{c}/On",
                                                     "on_value_changed": tab_calls(screen, screen_path, c)}],
               children=[box("On", sprite="Shop/TabOn"), box("Face", sprite=palette_sprite(c, 0))])


def call(target, component, operation, arg=None):
    c = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        c["arg"] = arg
    return c


def tab_calls(screen, path, c):
    life, auto, rng = gauges(c)
    out = [call(path, screen, "setnumber", c - 1), call(path, screen, "SetLife", life),
           call(path, screen, "SetAuto", auto), call(path, screen, "SetRange", rng)]
    if screen == "InventoryManager":
        out.append(call(path, screen, "SkinnumberReset"))
    return out


def gauge_children(prefix):
    return [box(f"{prefix}{i}", sprite="Shop/GaugeFill") for i in range(5)]


def gauge_rows():
    return ([box(f"{g}Back", sprite="Shop/GaugeBack") for g in ("Life", "Auto", "Range")] +
            gauge_children("Life") + gauge_children("Auto") + gauge_children("Range"))


def shop_canvas():
    sw = "ShopCanvas/ShopSwitch"
    tabs = [tab(f"{sw}/Tabs", "ShopSwitch", sw, c) for c in range(1, 10)]
    takes = [button(f"Take{c}", [call(f"ShopCanvas/Takers/Take{c}", f"Chara_0{c}", f"Chara0{c}Paid")]) for c in range(1, 10)]
    lists = {k: [box(f"{k}{c}", sprite=chara_card(c), active=False) for c in range(1, 10)] for k in ("Sprite", "Preview")}
    lists["Selected"] = [box(f"Selected{c}", sprite="Shop/TabOn", active=False) for c in range(1, 10)]
    lists["Purchased"] = [box(f"Purchased{c}", "#ffd700", active=False) for c in range(1, 10)]
    switch = {"name": "ShopSwitch", "components": [dict({"type": "ShopSwitch",
        "Sprites": [f"{sw}/Sprites/Sprite{c}" for c in range(1, 10)],
        "Selected": [f"{sw}/Selected/Selected{c}" for c in range(1, 10)],
        "purchased": [f"{sw}/Purchased/Purchased{c}" for c in range(1, 10)],
        "Preview": [f"{sw}/Preview/Preview{c}" for c in range(1, 10)],
        "LifeGauge": [f"{sw}/Gauges/Life{i}" for i in range(5)],
        "AutoGauge": [f"{sw}/Gauges/Auto{i}" for i in range(5)],
        "RangeGauge": [f"{sw}/Gauges/Range{i}" for i in range(5)],
        "Char01": None}, **{f"Char0{c}": f"{sw}/Tabs/Tab{c}" for c in range(1, 10)},
        **{f"chara0{c}": f"{sw}/Takes/Take{c}" for c in range(1, 10)})],
        "children": [{"name": "Tabs", "children": tabs}, {"name": "Takes", "children": takes},
                     {"name": "Sprites", "children": lists["Sprite"]}, {"name": "Selected", "children": lists["Selected"]},
                     {"name": "Purchased", "children": lists["Purchased"]}, {"name": "Preview", "children": lists["Preview"]},
                     {"name": "Gauges", "children": gauge_rows()}]}
    cards = {"name": "Cards", "components": [{"type": "CharaShop"}], "children": [
        {"name": f"Card{c}", "components": [{"type": "BuyActive", "CharaName": c, "Buy": f"ShopCanvas/Cards/Card{c}/Buy",
                                             "Purchased": f"ShopCanvas/Cards/Card{c}/Owned"}],
         "children": [box("Buy", sprite="Shop/CardBack"), box("Owned", sprite=chara_card(c), active=False)]} for c in range(1, 10)]}
    takers = {"name": "Takers", "children": [
        {"name": f"Take{c}", "components": [{"type": f"Chara_0{c}"} | ({"Buyed": f"ShopCanvas/Takers/Take{c}/Buyed"} if c > 1 else {})],
         "children": [box("Buyed", "#ffd700", active=False)] if c > 1 else []} for c in range(1, 10)]}
    popup = {"name": "Popup", "components": [{"type": "ShopPopup", "ShopPop": "ShopCanvas/Popup/ShopPop"}],
             "children": [box("ShopPop", sprite="UI/PopupPanel", children=[button("NotFor48Hours", [call("ShopCanvas/Popup", "ShopPopup", "NoPopTwentyFour")])])]}
    draw = {"name": "Draw", "components": [{"type": "Gotcha", "GatchaButtonObject": "ShopCanvas/Draw/Drawing",
        "GatchaPayButton": "ShopCanvas/Draw/DrawButton", "Complete": "ShopCanvas/Draw/Complete",
        "Slot": [f"ShopCanvas/Draw/Drawing/Slot{i}" for i in range(4)],
        "Cardlist": [f"Cards/Chara0{c}_{k}" for c in range(1, 10) for k in "ABCDE"],
        "ResetGacha": "ShopCanvas/Draw/Drawing", "BackButton": "ShopCanvas/Draw/Back"}],
        "children": [button("DrawButton", [call("ShopCanvas/Draw", "Gotcha", "UHaveMoney")]),
                     box("Drawing", children=[box(f"Slot{i}", extra=[{"type": "EmptyCard"}]) for i in range(4)] +
                         [button("CloseResult", [call(f"ShopCanvas/Draw/Drawing/Slot{i}", "EmptyCard", "DeleteChilds") for i in range(4)])], active=False),
                     box("Complete", "#40c040", active=False),
                     button("Back", [call("SceneMgr", "SceneMgr", "ExitClick")], "UI/BackButton")]}
    return {"name": "ShopCanvas", "components": [{"type": "Canvas", "reference_resolution": [1920, 1080]}],
            "children": [switch, cards, takers, popup, draw]}


def inventory_canvas():
    inv = "InventoryManager"
    tabs = [tab(f"{inv}/Tabs", inv, inv, c) for c in range(1, 10)]
    picks = [button(f"Pick{c}", [call(inv, inv, "setnumber", c - 1)]) for c in range(1, 10)]
    disablers = [box(f"Disabler{c}", "#00000080") for c in range(1, 10)]
    lists = {k: [box(f"{k}{c}", sprite=chara_card(c), active=False) for c in range(1, 10)] for k in ("Sprite", "Preview")}
    lists["Selected"] = [box(f"Selected{c}", sprite="Shop/TabOn", active=False) for c in range(1, 10)]
    panels = []
    for c in range(1, 10):
        buttons = {}
        kids = []
        for p in range(1, 6):
            for prefix in ("Skin", "Skinr"):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                kids.append(button(name, [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "UpdatePalette", p - 1)], palette_sprite(c, p - 1)))
            for prefix in ("Skins", "Skinsr"):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                kids.append(box(name, sprite=palette_sprite(c, p - 1)))
        kids.append({"name": "Pager", "components": [{"type": "PaletteManager", "Colorlist": [f"{inv}/Palettes/Panel{c}/Pager/Palette{p}" for p in range(5)]}],
                     "children": [box(f"Palette{p}", sprite=palette_sprite(c, p), active=False) for p in range(5)] +
                                 [button("Next", [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "NextOption")]),
                                  button("Back", [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "BackOption")])]})
        panels.append({"name": f"Panel{c}", "active": c == 1, "components": [picture("UI/Panel"), dict({"type": f"PaletteShop{c}"}, **buttons)], "children": kids})
    return {"name": inv, "components": [{"type": "Canvas", "reference_resolution": [1920, 1080]}, dict({"type": "InventoryManager",
        "Sprites": [f"{inv}/Sprites/Sprite{c}" for c in range(1, 10)],
        "Selected": [f"{inv}/Selected/Selected{c}" for c in range(1, 10)],
        "Preview": [f"{inv}/Preview/Preview{c}" for c in range(1, 10)],
        "OKButton": f"{inv}/OK",
        "LifeGauge": [f"{inv}/Gauges/Life{i}" for i in range(5)],
        "AutoGauge": [f"{inv}/Gauges/Auto{i}" for i in range(5)],
        "RangeGauge": [f"{inv}/Gauges/Range{i}" for i in range(5)],
        "Palettes": [f"{inv}/Palettes/Panel{c}" for c in range(1, 10)]},
        **{f"Char0{c}": f"{inv}/Tabs/Tab{c}" for c in range(1, 10)},
        **{f"ButtonDisabler{c}": f"{inv}/Disablers/Disabler{c}" for c in range(1, 10)},
        **{f"chara0{c}": f"{inv}/Picks/Pick{c}" for c in range(1, 10)})],
        "children": [{"name": "Tabs", "children": tabs}, {"name": "Picks", "children": picks},
                     {"name": "Disablers", "children": disablers},
                     {"name": "Sprites", "children": lists["Sprite"]}, {"name": "Selected", "children": lists["Selected"]},
                     {"name": "Preview", "children": lists["Preview"]},
                     {"name": "Gauges", "children": gauge_rows()},
                     {"name": "Palettes", "children": panels},
                     box("OK", "#40c040", extra=[{"type": "Button", "on_click": [call(f"{inv}/OK", "ButtonActive", "OkButton")]}, {"type": "ButtonActive"}]),
                     button("Save", [call(inv, inv, "CharaUpdate")]),
                     box("Switch", extra=[{"type": "Switching", "sprite": [f"{inv}/Switch/Closed", f"{inv}/Switch/Open"]}],
                         children=[box("Closed", "#606060"), box("Open", "#f0f0f0")])]}


# ---------------------------------------------------------------------------------------------------- the layout
# The shop on the left half of the screen, the inventory on the right, the draw's result over both. Places are
# canvas units (1920 × 1080, the centre at 0, 0); a picture inside a placed object fills it.

def row(c, x0, y, w, h, step=95):
    return (x0 + step * (c - 1), y, w, h)


def layout():
    sw, inv = "ShopCanvas/ShopSwitch", "InventoryManager"
    places = {}
    for c in range(1, 10):
        places[f"{sw}/Tabs/Tab{c}"] = row(c, -900, 460, 85, 85)
        # The character's first palette face, square like the tab, inside the mark of the tab that is on.
        places[f"{sw}/Tabs/Tab{c}/Face"] = (0, 0, 69, 69)
        places[f"{inv}/Tabs/Tab{c}/Face"] = (0, 0, 69, 69)
        places[f"{sw}/Selected/Selected{c}"] = row(c, -900, 405, 85, 12)
        places[f"{sw}/Sprites/Sprite{c}"] = (-820, 200, 180, 240)
        places[f"{sw}/Preview/Preview{c}"] = (-560, 180, 240, 320)
        places[f"{sw}/Purchased/Purchased{c}"] = (-410, 320, 40, 40)
        places[f"{sw}/Takes/Take{c}"] = row(c, -900, -60, 85, 60)
        places[f"ShopCanvas/Takers/Take{c}/Buyed"] = row(c, -900, -15, 24, 24)
        places[f"ShopCanvas/Cards/Card{c}"] = row(c, -900, -190, 85, 120)
        places[f"{inv}/Tabs/Tab{c}"] = row(c, 60, 460, 85, 85)
        places[f"{inv}/Selected/Selected{c}"] = row(c, 60, 405, 85, 12)
        places[f"{inv}/Picks/Pick{c}"] = row(c, 60, 365, 85, 50)
        places[f"{inv}/Disablers/Disabler{c}"] = row(c, 60, 328, 20, 12)
        places[f"{inv}/Sprites/Sprite{c}"] = (150, 130, 180, 240)
        places[f"{inv}/Preview/Preview{c}"] = (390, 110, 200, 280)
        places[f"{inv}/Palettes/Panel{c}"] = (480, -210, 900, 320)
        for p in range(1, 6):
            for twin, prefix in enumerate(("Skin", "Skinr")):
                places[f"{inv}/Palettes/Panel{c}/{prefix}{c}0{p}"] = (-405 + 90 * (2 * (p - 1) + twin), 100, 80, 80)
            for twin, prefix in enumerate(("Skins", "Skinsr")):
                places[f"{inv}/Palettes/Panel{c}/{prefix}{c}0{p}"] = (-405 + 90 * (2 * (p - 1) + twin), 10, 60, 60)
            places[f"{inv}/Palettes/Panel{c}/Pager/Palette{p - 1}"] = (0, -95, 110, 110)
        places[f"{inv}/Palettes/Panel{c}/Pager/Back"] = (-160, -95, 160, 70)  # wider than the button's two rounded ends
        places[f"{inv}/Palettes/Panel{c}/Pager/Next"] = (160, -95, 160, 70)
    for g, (at, x) in {"Life": (300, -230), "Auto": (250, -230), "Range": (200, -230)}.items():
        for screen, dx in ((sw, 0), (inv, 970)):
            places[f"{screen}/Gauges/{g}Back"] = (x + dx, at, 320, 32)
            for i in range(5):
                places[f"{screen}/Gauges/{g}{i}"] = (x + dx - 128 + 64 * i, at, 56, 24)
    # The confirm button is put in and out of view by its own position: it stands at its parent's centre.
    places[f"{inv}/OK"] = (0, 0, 180, 80)
    places[f"{inv}/Save"] = (300, -440, 240, 80)
    places[f"{inv}/Switch"] = (600, -440, 120, 80)
    places["ShopCanvas/Draw/DrawButton"] = (-820, -330, 240, 80)
    places["ShopCanvas/Draw/Back"] = (-560, -330, 200, 100)  # the back button's own shape
    places["ShopCanvas/Draw/Complete"] = (-330, -330, 240, 80)
    for i in range(4):
        places[f"ShopCanvas/Draw/Drawing/Slot{i}"] = (-480 + 320 * i, 40, 280, 373)
    places["ShopCanvas/Draw/Drawing/CloseResult"] = (0, -260, 240, 80)
    places["ShopCanvas/Popup/ShopPop"] = (-480, -460, 880, 110)
    places["ShopCanvas/Popup/ShopPop/NotFor48Hours"] = (300, 0, 240, 70)
    return places


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "anchored_position": [x, y],
            "size_delta": [w, h]}


FILL = {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}


def place(obj, path, places, parent_placed):
    """Gives `obj` its place, or, when it draws inside a placed parent, the parent's whole rectangle."""
    here = f"{path}/{obj['name']}" if path else obj["name"]
    draws = any(c["type"] in ("Image", "Text", "Button") for c in obj.get("components", []))
    if here in places:
        obj["components"].insert(0, rect(*places[here]))
    elif draws and parent_placed:
        obj["components"].insert(0, dict(FILL))
    placed = here in places or (draws and parent_placed)
    for child in obj.get("children", []):
        place(child, here, places, placed)


def label(words, size=30):
    return {"name": "Label", "components": [{"type": "Text", "text": words, "font_size": size, "alignment": 4}]}


def add_labels(obj, path=""):
    """Words on the buttons that need them (the pictures say the rest)."""
    here = f"{path}/{obj['name']}" if path else obj["name"]
    words = {"DrawButton": "Draw 4", "CloseResult": "OK", "Save": "Save", "NotFor48Hours": "Not for 48 h",
             "OK": "Choose", "Next": ">", "Back": "<" if "/Pager/" in here else None, "Complete": "All owned"}
    name = obj["name"]
    if name.startswith("Take") and "/Takes/" in here:
        obj.setdefault("children", []).append(label("Take", 24))
    elif words.get(name):
        obj.setdefault("children", []).append(label(words[name]))
    for child in obj.get("children", []):
        if child["name"] != "Label":
            add_labels(child, here)


def main():
    for name, size in SIZES.items():
        placeholder(name, size, COLOURS.get(name, "#c0c0c0"))
    for c in range(1, 10):
        placeholder(chara_card(c), [240, 320], colours(c)[0])
        for p, (k, colour) in enumerate(zip("ABCDE", colours(c))):
            placeholder(palette_sprite(c, p), [160, 160], colour)
            placeholder(card_sprite(c, k), [240, 320], colour)
            path = ROOT / "resources" / "Cards" / f"Chara0{c}_{k}.json"
            path.parent.mkdir(parents=True, exist_ok=True)
            # A drawn card fills the slot it lands in.
            card = box(f"Chara0{c}_{k}", sprite=card_sprite(c, k))
            card["components"].insert(0, dict(FILL))
            path.write_text(json.dumps({"object": card}, indent=1) + "\n")
    canvases = [shop_canvas(), inventory_canvas()]
    places = layout()
    for canvas in canvases:
        add_labels(canvas)
        place(canvas, "", places, False)
    unused = [p for p in places if not any(p == c["name"] or p.startswith(c["name"] + "/") for c in canvases)]
    assert not unused, unused
    scene = {"objects": [{"name": "ShopSys", "components": [{"type": "ShopSys"}, {"type": "CharaMgr"}]},
                         {"name": "OptionMgr", "components": [{"type": "OptionMgr", "masterMixer": "Audio/Master"}]},
                         # The back button returns to the screen before (the history the options holder keeps).
                         {"name": "SceneMgr", "components": [{"type": "SceneMgr", "NowSceneNumber": 10}]},
                         {"name": "EventSystem", "components": [{"type": "EventSystem"}]}] + canvases}
    (ROOT / "scenes" / "Shop.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
