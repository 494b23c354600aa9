#!/usr/bin/env python3
"""Writes content/scenes/Mapping.json and content/resources/Characters/Mapper.json: the stage scene with a mapping
character (PlayerMapper in place of PlayerControl) and a chart that writes each press as a level description
(data folder/charts/Mapped.level). Run it after changing the stage scene or the first character; commit both.
"""
import copy
import json
import pathlib

root = pathlib.Path(__file__).resolve().parents[2]
stage = json.loads((root / "content/scenes/Stage.json").read_text())
chara = json.loads((root / "content/resources/Characters/Chara_1.json").read_text())

mapper = copy.deepcopy(chara)
components = mapper["object"]["components"]
for i, c in enumerate(components):
    if c["type"] == "PlayerControl":
        components[i] = {"type": "PlayerMapper", "Coll": "Stage/NoteAttack", "Doll": "Stage/NoteDodge",
                         "Coll2": "Stage/NoteJump"}
(root / "content/resources/Characters/Mapper.json").write_text(json.dumps(mapper, indent=2) + "\n")

for o in stage["objects"]:
    if o["name"] == "Spawn":
        for c in o["components"]:
            if c["type"] == "ReSpwan":
                c["charPrefabs"] = ["Characters/Mapper"] * len(c["charPrefabs"])
    if o["name"] == "Flow":  # a restart and the back history name this scene's own build index
        for c in o["components"]:
            for key in ("scenenumber", "NowSceneNumber"):
                if key in c:
                    c[key] = 13
# Stage 0's music marker stands at beat 8 (slot 16 at two slots a beat); a marker dropped at the first moment
# lands at the on-time line, -4.3 under the scroller.
stage["objects"].append({"name": "Chart", "components": [
    {"type": "MapChart", "levelName": "Mapped", "title": "Mapped", "author": "Cadence", "bpm": 120, "speed": 1,
     "background": 1, "slotsPerBeat": 2, "line": -4.3, "musicSlot": 16}]})
(root / "content/scenes/Mapping.json").write_text(json.dumps(stage, ensure_ascii=False) + "\n")
print("content/scenes/Mapping.json, content/resources/Characters/Mapper.json")
