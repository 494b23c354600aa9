#!/usr/bin/env python3
"""Writes content/scenes/NoteTiming.json, the beat-timing test bed's scene: the bed (content/resources/NoteTiming/
Bed.json) on its drawn strip in front of a backdrop, its timing boxes in the verdict colours, the centre line and
the notes as pictures (the art group tools_ui draws them), a title, the last verdict as a word in its colour, and
the help line on its plate. It also gives the bed's boxes, its centre line and the note their pictures. The judging
is the bed's own; run it after changing the layout below, and commit what it writes.
"""
import json
import pathlib

import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "art"))
import tools_ui  # noqa: E402  (the verdict colours the pictures are drawn in)

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "resources" / "NoteTiming"
SCENE = ROOT.parents[1] / "scenes" / "NoteTiming.json"
SPRITES = "Sprites/Tools/NoteTiming/"
# The words the verdict line shows, narrowest box first, then a Miss, each in its colour; the log keeps the bed's
# own marked words.
WORDS = [f"<color={colour}>{word}</color>" for word, colour in tools_ui.VERDICTS] + \
    [f"<color={tools_ui.MISS}>Miss</color>"]


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "anchored_position": [x, y],
            "size_delta": [w, h]}


def with_component(obj, component):
    """Sets (or adds) a component of that type on `obj`."""
    for c in obj["components"]:
        if c["type"] == component["type"]:
            c.update(component)
            return
    obj["components"].append(component)


def picture_bed():
    bed_file = ROOT / "Bed.json"
    bed = json.loads(bed_file.read_text())
    manager = next(c for c in bed["object"]["children"] if c["name"] == "NoteManager")
    for child in manager["children"]:
        if child["name"] in ("Perfect", "Cool", "Good", "Bad"):
            # The box keeps its width: the judging measures it.
            with_component(child, {"type": "Image", "sprite": SPRITES + "Box" + child["name"], "color": "#ffffff"})
            width = next(c for c in child["components"] if c["type"] == "RectTransform")["size_delta"][0]
            height = dict(tools_ui.BOX_SIZES)[width]
            with_component(child, {"type": "RectTransform", "size_delta": [width, height]})
        elif child["name"] == "Center":
            # Drawn wider than the line it judges at (only its middle counts); the trigger stays as thin as it was.
            with_component(child, {"type": "RectTransform", "size_delta": [28, 240]})
            with_component(child, {"type": "Image", "sprite": SPRITES + "Center", "color": "#ffffff"})
    # The widest box first: each narrower one lies on the wider, so the nest shows every band.
    order = {"Bad": 0, "Good": 1, "Cool": 2, "Perfect": 3, "Center": 4}
    manager["children"].sort(key=lambda c: order.get(c["name"], -1))
    bed_file.write_text(json.dumps(bed, indent=4) + "\n")
    note_file = ROOT / "Note.json"
    note = json.loads(note_file.read_text())
    with_component(note["object"], {"type": "Image", "sprite": SPRITES + "Note", "color": "#ffffff"})
    with_component(note["object"], {"type": "RectTransform", "size_delta": [28, 72]})
    with_component(note["object"], {"type": "RectFollower"})
    note_file.write_text(json.dumps(note, indent=4) + "\n")


def image(name, sprite, x, y, w, h):
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "sprite": sprite}]}


def label(name, x, y, w, h, size, text_id=None, **text):
    comps = [rect(x, y, w, h), {"type": "Text", "font_size": size, "alignment": 4, **text}]
    if text_id:
        comps.append({"type": "TextLocalize", "_ID": text_id})
    return {"name": name, "components": comps}


def scene():
    canvas = {"name": "Canvas", "components": [rect(0, 0, 1920, 1080),
                                               {"type": "Canvas", "reference_resolution": [1920, 1080]}],
              "children": [
                  # Drawn 1440 tall: a 4:3 screen shows all of it, a 16:9 one the middle 1080.
                  image("Backdrop", SPRITES + "Backdrop", 0, 0, 1920, 1440),
                  label("Title", 0, 400, 1400, 100, 64, "710", color="#fff8ec"),
                  image("Strip", SPRITES + "Bed", 0, 0, 1300, 240),
                  {"template": "NoteTiming/Bed", "name": "NoteTiming"},
                  {"name": "Verdict", "components": [rect(0, 215, 800, 130),
                                                     {"type": "Text", "font_size": 96, "alignment": 4},
                                                     {"type": "VerdictText", "timing": "Canvas/NoteTiming/NoteManager",
                                                      "words": WORDS, "punch": 0.3}]},
                  image("HintPlate", SPRITES + "HintPlate", 0, -240, 1500, 150),
                  label("Hint", 0, -236, 1400, 110, 38, "711", wrap=True, best_fit=True, min_size=24,
                        max_size=38, color="#fff8ec")]}
    return {"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "background_color": "#141228"}]},
                        canvas]}


def main():
    picture_bed()
    SCENE.write_text(json.dumps(scene(), indent=1) + "\n")
    print("content/scenes/NoteTiming.json, content/resources/NoteTiming/Bed.json, Note.json")


if __name__ == "__main__":
    main()
