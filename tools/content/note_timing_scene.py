#!/usr/bin/env python3
"""Writes content/scenes/NoteTiming.json, the beat-timing test bed's scene: the bed (content/resources/NoteTiming/
Bed.json) on a strip of a canvas, with its timing boxes, centre line and notes drawn as flat shapes, and a line
that says what to do, and the last verdict above it. It also gives the bed's boxes, its centre line and the note
their pictures. The judging is the bed's own; run it after changing the layout below, and commit what it writes.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "resources" / "NoteTiming"
SCENE = ROOT.parents[1] / "scenes" / "NoteTiming.json"
# Each box drawn see-through, so the narrower ones, lying on the wider, show brighter.
BOX_COLOUR = "#60c0ff40"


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
            with_component(child, {"type": "Image", "color": BOX_COLOUR})
        elif child["name"] == "Center":
            with_component(child, {"type": "RectTransform", "size_delta": [4, 200]})
            with_component(child, {"type": "Image", "color": "#ffffff"})
    bed_file.write_text(json.dumps(bed, indent=4) + "\n")
    note_file = ROOT / "Note.json"
    note = json.loads(note_file.read_text())
    with_component(note["object"], {"type": "RectTransform", "size_delta": [20, 60]})
    with_component(note["object"], {"type": "RectFollower"})
    note_file.write_text(json.dumps(note, indent=4) + "\n")


def scene():
    canvas = {"name": "Canvas", "components": [rect(0, 0, 1920, 1080),
                                               {"type": "Canvas", "reference_resolution": [1920, 1080]}],
              "children": [
                  {"name": "Strip", "components": [rect(0, 0, 1200, 200), {"type": "Image", "color": "#202838"}]},
                  {"template": "NoteTiming/Bed", "name": "NoteTiming"},
                  {"name": "Verdict", "components": [rect(0, 200, 800, 100),
                                                     {"type": "Text", "font_size": 64, "alignment": 4},
                                                     {"type": "VerdictText",
                                                      "timing": "Canvas/NoteTiming/NoteManager"}]},
                  {"name": "Hint", "components": [rect(0, -200, 1400, 120),
                                                  {"type": "Text", "font_size": 36, "alignment": 4, "wrap": True,
                                                   "text": "Space judges the note inside the boxes: ppppPerfect, "
                                                           "ccccCool, ggggGood, bbbbBad or Miss."}]}]}
    return {"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "background_color": "#101020"}]},
                        canvas]}


def main():
    picture_bed()
    SCENE.write_text(json.dumps(scene(), indent=1) + "\n")
    print("content/scenes/NoteTiming.json, content/resources/NoteTiming/Bed.json, Note.json")


if __name__ == "__main__":
    main()
