#!/usr/bin/env python3
"""Writes the shop scene (content/scenes/Shop.json) and the 45 draw cards (content/resources/Cards/) from the
roster below. Until the art arrives every picture is a flat rectangle in the palette's colour; each object's name
says what it shows."""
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


def box(name, colour=None, children=None, active=True, extra=None):
    comps = [{"type": "Image", "color": colour}] if colour else []
    o = {"name": name, "components": comps + (extra or [])}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def button(name, calls, colour="#ffffff"):
    return box(name, colour, extra=[{"type": "Button", "on_click": calls}])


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
    return [box(f"{prefix}{i}", "#f0f0f0") for i in range(5)]


def shop_canvas():
    sw = "ShopCanvas/ShopSwitch"
    tabs = [box(f"Tab{c}", colours(c)[0], extra=[{"type": "Toggle"}, {"type": "Button", "on_click": tab_calls("ShopSwitch", sw, c)}]) for c in range(1, 10)]
    takes = [button(f"Take{c}", [call(f"ShopCanvas/Takers/Take{c}", f"Chara_0{c}", f"Chara0{c}Paid")]) for c in range(1, 10)]
    lists = {k: [box(f"{k}{c}", colours(c)[0], active=False) for c in range(1, 10)] for k in ("Sprite", "Selected", "Purchased", "Preview")}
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
                     {"name": "Gauges", "children": gauge_children("Life") + gauge_children("Auto") + gauge_children("Range")}]}
    cards = {"name": "Cards", "components": [{"type": "CharaShop"}], "children": [
        {"name": f"Card{c}", "components": [{"type": "BuyActive", "CharaName": c, "Buy": f"ShopCanvas/Cards/Card{c}/Buy",
                                             "Purchased": f"ShopCanvas/Cards/Card{c}/Owned"}],
         "children": [box("Buy", "#808080"), box("Owned", colours(c)[0], active=False)]} for c in range(1, 10)]}
    takers = {"name": "Takers", "children": [
        {"name": f"Take{c}", "components": [{"type": f"Chara_0{c}"} | ({"Buyed": f"ShopCanvas/Takers/Take{c}/Buyed"} if c > 1 else {})],
         "children": [box("Buyed", "#ffd700", active=False)] if c > 1 else []} for c in range(1, 10)]}
    popup = {"name": "Popup", "components": [{"type": "ShopPopup", "ShopPop": "ShopCanvas/Popup/ShopPop"}],
             "children": [box("ShopPop", "#202040", children=[button("NotFor48Hours", [call("ShopCanvas/Popup", "ShopPopup", "NoPopTwentyFour")])])]}
    draw = {"name": "Draw", "components": [{"type": "Gotcha", "GatchaButtonObject": "ShopCanvas/Draw/Drawing",
        "GatchaPayButton": "ShopCanvas/Draw/DrawButton", "Complete": "ShopCanvas/Draw/Complete",
        "Slot": [f"ShopCanvas/Draw/Drawing/Slot{i}" for i in range(4)],
        "Cardlist": [f"Cards/Chara0{c}_{k}" for c in range(1, 10) for k in "ABCDE"],
        "ResetGacha": "ShopCanvas/Draw/Drawing", "BackButton": "ShopCanvas/Draw/Back"}],
        "children": [button("DrawButton", [call("ShopCanvas/Draw", "Gotcha", "UHaveMoney")]),
                     box("Drawing", children=[box(f"Slot{i}", extra=[{"type": "EmptyCard"}]) for i in range(4)] +
                         [button("CloseResult", [call(f"ShopCanvas/Draw/Drawing/Slot{i}", "EmptyCard", "DeleteChilds") for i in range(4)])], active=False),
                     box("Complete", "#40c040", active=False), button("Back", [])]}
    return {"name": "ShopCanvas", "components": [{"type": "Canvas", "reference_resolution": [1920, 1080]}],
            "children": [switch, cards, takers, popup, draw]}


def inventory_canvas():
    inv = "InventoryManager"
    tabs = [box(f"Tab{c}", colours(c)[0], extra=[{"type": "Toggle"}, {"type": "Button", "on_click": tab_calls(inv, inv, c)}]) for c in range(1, 10)]
    picks = [button(f"Pick{c}", [call(inv, inv, "setnumber", c - 1)]) for c in range(1, 10)]
    disablers = [box(f"Disabler{c}", "#00000080") for c in range(1, 10)]
    lists = {k: [box(f"{k}{c}", colours(c)[0], active=False) for c in range(1, 10)] for k in ("Sprite", "Selected", "Preview")}
    panels = []
    for c in range(1, 10):
        buttons = {}
        kids = []
        for p in range(1, 6):
            for prefix in ("Skin", "Skinr"):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                kids.append(button(name, [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "UpdatePalette", p - 1)], colours(c)[p - 1]))
            for prefix in ("Skins", "Skinsr"):
                name = f"{prefix}{c}0{p}"
                buttons[name] = f"{inv}/Palettes/Panel{c}/{name}"
                kids.append(box(name, colours(c)[p - 1]))
        kids.append({"name": "Pager", "components": [{"type": "PaletteManager", "Colorlist": [f"{inv}/Palettes/Panel{c}/Pager/Palette{p}" for p in range(5)]}],
                     "children": [box(f"Palette{p}", colours(c)[p], active=False) for p in range(5)] +
                                 [button("Next", [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "NextOption")]),
                                  button("Back", [call(f"{inv}/Palettes/Panel{c}/Pager", "PaletteManager", "BackOption")])]})
        panels.append({"name": f"Panel{c}", "active": c == 1, "components": [dict({"type": f"PaletteShop{c}"}, **buttons)], "children": kids})
    return {"name": inv, "components": [{"type": "Canvas", "reference_resolution": [1920, 1080]}, dict({"type": "InventoryManager",
        "Sprites": [f"{inv}/Sprites/Sprite{c}" for c in range(1, 10)],
        "Selected": [f"{inv}/Selected/Selected{c}" for c in range(1, 10)],
        "Preview": [f"{inv}/Preview/Preview{c}" for c in range(1, 10)],
        "OKButton": f"{inv}/OK",
        "LifeGauge": [f"{inv}/Gauges/Life{i}" for i in range(5)],
        "AutoGauge": [f"{inv}/Gauges/Auto{i}" for i in range(5)],
        "RangeGauge": [f"{inv}/Gauges/Range{i}" for i in range(5)]},
        **{f"Char0{c}": f"{inv}/Tabs/Tab{c}" for c in range(1, 10)},
        **{f"ButtonDisabler{c}": f"{inv}/Disablers/Disabler{c}" for c in range(1, 10)},
        **{f"chara0{c}": f"{inv}/Picks/Pick{c}" for c in range(1, 10)})],
        "children": [{"name": "Tabs", "children": tabs}, {"name": "Picks", "children": picks},
                     {"name": "Disablers", "children": disablers},
                     {"name": "Sprites", "children": lists["Sprite"]}, {"name": "Selected", "children": lists["Selected"]},
                     {"name": "Preview", "children": lists["Preview"]},
                     {"name": "Gauges", "children": gauge_children("Life") + gauge_children("Auto") + gauge_children("Range")},
                     {"name": "Palettes", "children": panels},
                     box("OK", "#40c040", extra=[{"type": "Button", "on_click": [call(f"{inv}/OK", "ButtonActive", "OkButton")]}, {"type": "ButtonActive"}]),
                     button("Save", [call(inv, inv, "CharaUpdate")]),
                     box("Switch", extra=[{"type": "Switching", "sprite": [f"{inv}/Switch/Closed", f"{inv}/Switch/Open"]}],
                         children=[box("Closed", "#606060"), box("Open", "#f0f0f0")])]}


def main():
    for c in range(1, 10):
        for k, colour in zip("ABCDE", colours(c)):
            path = ROOT / "resources" / "Cards" / f"Chara0{c}_{k}.json"
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(json.dumps({"object": box(f"Chara0{c}_{k}", colour)}, indent=1) + "\n")
    scene = {"objects": [{"name": "ShopSys", "components": [{"type": "ShopSys"}, {"type": "CharaMgr"}]},
                         shop_canvas(), inventory_canvas()]}
    (ROOT / "scenes" / "Shop.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
