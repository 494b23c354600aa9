#!/usr/bin/env python3
"""Writes content/scenes/MapTool.json, the map tool's design scene: a button and a key for every block kind, Clear
(Backspace), Save (S) and Load (L) buttons, the layout as text, and the blocks themselves in view. It also gives
each block template (content/resources/MapBlocks/) a flat picture in its kind's colour, so the layout shows in the
window. Run it after changing the kinds' keys or colours; commit the scene and the templates.
"""
import colorsys
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
KINDS = ["DK", "DS1", "DS2", "DSK", "GR", "KI", "PO1", "PO2", "PO3", "PO4", "SK", "SN", "HA", "DH", "MStart",
         "Empty", "End", "SN1"]
KEYS = ["Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9", "Q", "W", "E", "R", "T", "Y",
        "U", "I"]
BLOCK_SPRITE = "Sprites/MapBlock"


def colour(kind):
    r, g, b = colorsys.hsv_to_rgb(kind / len(KINDS), 0.55, 0.9)
    return "#{:02x}{:02x}{:02x}".format(round(r * 255), round(g * 255), round(b * 255))


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "anchored_position": [x, y],
            "size_delta": [w, h]}


def text(name, words, x, y, w, h, size, alignment=4):
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Text", "text": words, "font_size": size,
                                                           "alignment": alignment, "wrap": True}]}


def button(name, words, x, y, operation, arg=None, w=240, h=80):
    call = {"target": "Panel", "component": "MapToolPanel", "operation": operation}
    if arg is not None:
        call["arg"] = arg
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "sprite": "UI/Button", "image_type": 1},
                                         {"type": "Button", "on_click": [call]}],
            "children": [text("Label", words, 0, 0, w, h, 26)]}


def key_label(key):
    return key[3:] if key.startswith("Num") else key


def scene():
    kinds = [button(f"Kind{k}", f"{k} {KINDS[k]} [{key_label(KEYS[k])}]", -800 + 260 * (k % 6), -250 - 95 * (k // 6),
                    "Place", k) for k in range(len(KINDS))]
    controls = [button("Clear", "Clear [Backspace]", 780, -250, "Clear", w=280),
                button("Save", "Save [S]", 780, -345, "Save", w=280), button("Load", "Load [L]", 780, -440, "Load", w=280)]
    canvas = {"name": "Canvas", "components": [rect(0, 0, 1920, 1080),
                                               {"type": "Canvas", "reference_resolution": [1920, 1080]}],
              "children": [text("Layout", "", -560, 300, 760, 440, 28, alignment=0),
                           {"name": "Kinds", "children": kinds}, {"name": "Controls", "children": controls}]}
    return {"objects": [
        {"name": "Main Camera", "position": [45, -6, -10],
         "components": [{"type": "Camera", "background_color": "#101020", "orthographic": True,
                         "orthographic_size": 30}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        # The layout stays where it is built: in the design scene the blocks do not slide.
        {"template": "MapTool/Tool", "name": "MapTool",
         "components": [{"type": "MapTool", "_fileName": "Design", "_speed": 0}]},
        {"name": "Panel", "components": [{"type": "MapToolPanel", "tool": "MapTool", "kindKeys": KEYS,
                                          "clearKey": "Backspace", "saveKey": "S", "loadKey": "L",
                                          "layoutText": "Canvas/Layout"}]},
        canvas]}


def main():
    sprite = ROOT / "resources" / (BLOCK_SPRITE + ".sprite.json")
    sprite.write_text(json.dumps({"size": [860, 300], "pivot": [0.5, 1], "color": "#ffffff"}) + "\n")
    for k, name in enumerate(KINDS):
        path = ROOT / "resources" / "MapBlocks" / f"{name}.json"
        block = json.loads(path.read_text())
        comps = [c for c in block["object"]["components"] if c["type"] != "SpriteRenderer"]
        comps.append({"type": "SpriteRenderer", "sprite": BLOCK_SPRITE, "color": colour(k)})
        block["object"]["components"] = comps
        path.write_text(json.dumps(block) + "\n")
    (ROOT / "scenes" / "MapTool.json").write_text(json.dumps(scene(), indent=1) + "\n")
    print("content/scenes/MapTool.json, content/resources/MapBlocks/*.json, " + BLOCK_SPRITE)


if __name__ == "__main__":
    main()
