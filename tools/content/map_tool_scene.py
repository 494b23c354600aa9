#!/usr/bin/env python3
"""Writes content/scenes/MapTool.json, the map tool's design scene: the blocks laid on a drafting-table backdrop,
a panel of buttons with a key for every block kind (each with its kind's picture), Clear (Backspace), Save (S) and
Load (L), and the layout as text on a panel of its own. It also gives each block template
(content/resources/MapBlocks/) its kind's picture (the art group tools_ui draws them). Run it after changing the
kinds' keys or the layout; commit the scene and the templates.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "art"))
import tools_ui  # noqa: E402  (the kinds' pictures and where the backdrop's lane lies)

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
KINDS = [code for code, _ in tools_ui.KINDS]
KEYS = ["Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9", "Q", "W", "E", "R", "T", "Y",
        "U", "I"]
SPRITES = "Sprites/Tools/MapTool/"
PAPER, STONE, LEMON = "#fff8ec", "#9aa3b5", "#f7e07a"
# The camera: 30 units above and below its middle, its middle on a block edge (4.5) and far enough below the
# block row (whose middle is at -1.5) that the row sits above the button panel at 16:9 and at 4:3. The backdrop
# lies there too, so its beat lines fall on the block edges and its lane under the row.
CAMERA = [4.5, -1.5 - tools_ui.MAP_ROW_ABOVE, -10]


def rect(x, y, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(anchor), "anchor_max": list(anchor),
            "anchored_position": [x, y], "size_delta": [w, h], "pivot": list(pivot)}


def text(name, words, x, y, w, h, size, alignment=4, color=PAPER, text_id=None, anchor=(0.5, 0.5),
         pivot=(0.5, 0.5), **more):
    comps = [rect(x, y, w, h, anchor, pivot), {"type": "Text", "text": words, "font_size": size, "alignment": alignment,
                                "wrap": True, "color": color, **more}]
    if text_id:
        comps.append({"type": "TextLocalize", "_ID": text_id})
    return {"name": name, "components": comps}


def button(name, words, x, y, operation, arg=None, w=240, h=80, chip=None, text_id=None):
    call = {"target": "Panel", "component": "MapToolPanel", "operation": operation}
    if arg is not None:
        call["arg"] = arg
    children = []
    if chip:
        # the kind's own block, small, at the button's left
        children.append({"name": "Chip", "components": [rect(-w / 2 + 48, 2, 70, 26),
                                                         {"type": "Image", "sprite": chip, "preserve_aspect": True,
                                                          "raycast_target": False}]})
        children.append(text("Label", words, 38, 2, w - 110, h - 16, 26, best_fit=True, min_size=18, max_size=26))
    else:
        # one line: a long word shrinks rather than wrapping over the button's lip
        children.append(text("Label", words, 0, 2, w - 24, h - 16, 26, text_id=text_id, best_fit=True, min_size=16,
                             max_size=26, wrap=False))
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "sprite": "Sprites/Tools/Button",
                                                             "image_type": 1},
                                         {"type": "Button", "on_click": [call]}],
            "children": children}


def panel(name, x, y, w, h, anchor, pivot=(0.5, 0.5), children=()):
    return {"name": name, "components": [rect(x, y, w, h, anchor, pivot),
                                         {"type": "Image", "sprite": "Sprites/Tools/Panel", "image_type": 1}],
            "children": list(children)}


def key_label(key):
    return key[3:] if key.startswith("Num") else key


def scene():
    kinds = [button(f"Kind{k}", f"{KINDS[k]} <color={STONE}>{key_label(KEYS[k])}</color>", -650 + 260 * (k % 6),
                    70 - 95 * (k // 6), "Place", k, chip=f"{SPRITES}Block_{KINDS[k]}") for k in range(len(KINDS))]
    heading = text("Heading", "", -50, 140, 1400, 44, 28, alignment=3, color=LEMON, text_id="713")
    # Their words and keys are rows of the game's text table.
    controls = [button("Clear", "", 0, 75, "Clear", w=260, text_id="715"),
                button("Save", "", 0, -20, "Save", w=260, text_id="716"),
                button("Load", "", 0, -115, "Load", w=260, text_id="717")]
    # The button panels keep to the bottom and the layout to the top left, whatever the screen's shape.
    canvas = {"name": "Canvas", "components": [rect(0, 0, 1920, 1080),
                                               {"type": "Canvas", "reference_resolution": [1920, 1080]}],
              "children": [
                  text("Title", "", 40, -28, 900, 80, 52, alignment=3, text_id="712", anchor=(0, 1), pivot=(0, 1)),
                  # Wide enough for the map file's path on one line; a longer path shrinks the list to fit.
                  # (as wide as it can be and still end left of the first block at 4:3)
                  panel("LayoutPanel", 30, -110, 690, 560, (0, 1), (0, 1), [
                      text("Heading", "", 0, 236, 610, 44, 30, alignment=3, color=LEMON, text_id="714")]),
                  text("Layout", "", 66, -180, 620, 480, 24, alignment=0, anchor=(0, 1), pivot=(0, 1),
                       best_fit=True, min_size=18, max_size=24),
                  panel("Kinds", -150, 195, 1590, 370, (0.5, 0), children=[heading] + kinds),
                  panel("Controls", 805, 195, 300, 370, (0.5, 0), children=controls)]}
    return {"objects": [
        {"name": "Main Camera", "position": CAMERA,
         "components": [{"type": "Camera", "background_color": "#141228", "orthographic": True,
                         "orthographic_size": 30}]},
        {"name": "Backdrop", "position": [CAMERA[0], CAMERA[1], 5],
         "components": [{"type": "SpriteRenderer", "sprite": SPRITES + "Backdrop", "sorting_order": -100}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        # The layout stays where it is built: in the design scene the blocks do not slide.
        {"template": "MapTool/Tool", "name": "MapTool",
         "components": [{"type": "MapTool", "_fileName": "Design", "_speed": 0}]},
        {"name": "Panel", "components": [{"type": "MapToolPanel", "tool": "MapTool", "kindKeys": KEYS,
                                          "clearKey": "Backspace", "saveKey": "S", "loadKey": "L",
                                          "layoutText": "Canvas/Layout"}]},
        canvas]}


def main():
    for name in KINDS:
        path = ROOT / "resources" / "MapBlocks" / f"{name}.json"
        block = json.loads(path.read_text())
        comps = [c for c in block["object"]["components"] if c["type"] != "SpriteRenderer"]
        comps.append({"type": "SpriteRenderer", "sprite": f"{SPRITES}Block_{name}"})
        block["object"]["components"] = comps
        path.write_text(json.dumps(block) + "\n")
    (ROOT / "scenes" / "MapTool.json").write_text(json.dumps(scene(), indent=1) + "\n")
    print("content/scenes/MapTool.json, content/resources/MapBlocks/*.json")


if __name__ == "__main__":
    main()
