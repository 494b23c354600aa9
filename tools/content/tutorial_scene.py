#!/usr/bin/env python3
"""Writes content/scenes/Tutorial.json: the stage scene (content/scenes/Stage.json) with the tutorial's own level
in place of the song stages, its talk boxes, the pickups that hand out the action buttons, the indicators and the
portal. Run it after changing the stage scene or the lesson plan below; commit the scene it writes.

The level scrolls 9 units per beat at 120 bpm; an entry at beat b reaches the character's run line (x = -8) b
beats after the start, and an obstacle at beat b stands at the centre of the Cool band (x = -4.3) then.
"""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parents[2]
stage = json.loads((root / "content/scenes/Stage.json").read_text())

BPM = 120
RUN_LINE = -8.0  # the character's x, where the talk sensor and the pickups meet it
COOL_LINE = -4.3  # where an obstacle is on time

# The lessons: (beat, what, argument). Talk lines are the character's own rows (charanumber + n) of the text table;
# "npc" lines are rows of their own (the non-player box adds nothing).
LESSONS = [
    (2, "talk", (1, 1)),      # "Press C to attack the enemy!"
    (3, "pickup", 2),         # the green (attack) button
    (10, "E", None), (12, "E", None), (14, "E", None),
    (16, "close", None),
    (18, "talk", (2, 2)),     # "Press Z to dodge the trap!"
    (19, "pickup", 1),        # the red (dodge) button
    (26, "T", None), (28, "T", None), (30, "T", None),
    (32, "close", None),
    (34, "talk", (3, 1)),     # "Press X to jump over the wall!"
    (35, "pickup", 3),        # the blue (jump) button
    (42, "W", None), (46, "W", None),
    (48, "close", None),
    (50, "talk", (4, 3)),     # "Hit on the beat for a Cool!"
    (56, "E", None), (57, "T", None), (58, "E", None), (59, "T", None),
    (61, "close", None),
    (62, "npc", (900, 0)),    # the guide calls
    (66, "npcclose", None),
    (66, "talk", (5, 3)),     # "Well done! Now choose your character."
    (72, "close", None),
    (74, "portal", None),
]


def x_at_run_line(beat):
    return round(RUN_LINE + 9.0 * beat, 4)


def x_on_time(beat):
    return round(COOL_LINE + 9.0 * beat, 4)


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
            "anchored_position": [x, y], "size_delta": [w, h]}


def trigger(center, size):
    return {"type": "BoxCollider", "is_trigger": True, "center": center, "size": size}


level = []
music_beat = 8
level.append({"template": "Stage/MusicMarker", "position": [x_on_time(music_beat), 0, 0]})
obstacles = {"E": "Stage/Enemy", "T": "Stage/Trap", "W": "Stage/Wall"}
for beat, what, arg in LESSONS:
    if what in obstacles:
        level.append({"template": obstacles[what], "position": [x_on_time(beat), 0, 0]})
    elif what == "talk":
        line, emotion = arg
        level.append({"name": f"Talk{line}", "tag": "TalkCollider", "position": [x_at_run_line(beat), 10, 0],
                      "components": [trigger([0, 0, 0], [1, 2, 1]),
                                     {"type": "TalkCollider", "TalkNumber": line, "EmoNumber": emotion}]})
    elif what == "close":
        level.append({"name": f"TalkClose{beat}", "position": [x_at_run_line(beat), 0, 0],
                      "components": [trigger([0, 1, 0], [1, 2, 1]), {"type": "TalkClose"}]})
    elif what == "npc":
        line, emotion = arg
        level.append({"name": f"Npc{line}", "tag": "NPCcollider", "position": [x_at_run_line(beat) + 7, 10, 0],
                      "components": [trigger([0, 0, 0], [1, 2, 1]),
                                     {"type": "NPCcollider", "TalkNumber": line, "EmoNumber": emotion}]})
    elif what == "npcclose":
        level.append({"name": f"NpcClose{beat}", "position": [x_at_run_line(beat) + 7, 10, 0],
                      "components": [trigger([0, 0, 0], [1, 2, 1]), {"type": "NPCClose"}]})
    elif what == "pickup":
        level.append({"name": f"Pickup{arg}", "position": [x_at_run_line(beat), 0, 0],
                      "components": [trigger([0, 1, 0], [1, 2, 1]),
                                     {"type": "RgbOpen", "index": arg, "Red": "Canvas/DodgeButton",
                                      "Green": "Canvas/AttackButton", "Blue": "Canvas/JumpButton"}]})
    elif what == "portal":
        # The tutorial leads on to the song stages (build index 0 of content/build.json).
        level.append({"name": "Portal", "position": [x_at_run_line(beat), 0, 0],
                      "components": [trigger([0, 1.5, 0], [1, 3, 2]),
                                     {"type": "Portal", "white": "Canvas/White", "loadScene": 5}]})
    else:
        raise SystemExit(f"unknown lesson entry {what!r}")

tutorial_level = {
    "name": "Tutorial",
    "children": [
        {"name": "SongPlayer",
         "components": [{"type": "AudioSource", "play_on_awake": False,
                         "output": {"mixer": "Audio/Master", "group": "SFX"}},
                        {"type": "Songinfo", "TotalScore": 1300, "BG": 0, "SongTime": 40, "Songname": "Tutorial",
                         "Author": "Cadence", "imagelocation": "", "StartSpeedmult": 1.0,
                         "jumpSound": "Sounds/Jump", "attackSound": "Sounds/Attack", "dodgeSound": "Sounds/Dodge",
                         "_jumpSound": "Sounds/NewJump", "_attackSound": "Sounds/NewAttack",
                         "_dodgeSound": "Sounds/NewDodge"}]},
        {"name": "MusicStarter", "template": "Stage/MusicTrigger", "position": [COOL_LINE, 0, 0],
         "components": [{"type": "AudioSource", "clip": "Songs/Stage0", "play_on_awake": False, "synced": True,
                         "output": {"mixer": "Audio/Master", "group": "Music"}},
                        {"type": "MusicStarter", "AudioAccel": 0.1}]},
        {"name": "LevelMaker",
         "components": [{"type": "Levelplayer", "BPM": BPM},
                        {"type": "Rigidbody", "is_kinematic": True, "use_gravity": False}],
         "children": level},
    ],
}

objects = []
for o in stage["objects"]:
    if o["name"] == "Stage":
        objects.append(tutorial_level)  # the tutorial's own level instead of the chosen song's
        continue
    if o["name"] == "Flow":  # a restart and the back history name this scene's own build index
        for c in o["components"]:
            for key in ("scenenumber", "NowSceneNumber"):
                if key in c:
                    c[key] = 12
    objects.append(o)

# The sensors the markers meet: the player's talk box at the run line, the guide's a little ahead.
objects.append({"name": "TalkSensor", "tag": "Charainfo", "position": [RUN_LINE, 10, 0],
                "components": [trigger([0, 0, 0], [1, 2, 1]),
                               {"type": "TalkBox", "exitText": "Canvas/TalkBox/Line", "TextBox": "Canvas/TalkBox"}]})
objects.append({"name": "Guide", "tag": "NPC", "position": [RUN_LINE + 7, 10, 0],
                "components": [trigger([0, 0, 0], [1, 2, 1]),
                               {"type": "NPCBox", "exitText": "Canvas/GuideBox/Line", "TextBox": "Canvas/GuideBox"}]})
objects.append({"name": "Tutorial",
                "components": [{"type": "Tutora", "Cooll": "Canvas/AttackSign", "Dooll": "Canvas/DodgeSign"},
                               {"type": "TutorialHelper"}]})

canvas = next(o for o in objects if o["name"] == "Canvas")


FACES = ["Calm", "Happy", "Surprised"]


def box(name, x, y, speaker):
    """A talk box with the speaker's portrait at its left and the line beside it, clear of the portrait. The
    player's box shows the character the player runs with (its portraits by character, with the mouth over them);
    the guide's shows the guide."""
    children = [{"name": "Line", "components": [rect(100, 0, 700, 180),
                                                {"type": "Text", "text": "", "font_size": 40, "alignment": 3,
                                                 "best_fit": True, "max_size": 40, "min_size": 20}]}]
    if speaker == "player":
        children.append({"name": "Portrait",
                         "components": [rect(-360, 0, 160, 160), {"type": "Image", "sprite": "Portraits/Chara_1/Calm"},
                                        {"type": "Portraint", "Cast": "Portraits",
                                         "Emotion": [f"Portraits/Chara_1/{face}" for face in FACES]}]})
        children.append({"name": "Mouth",
                         "components": [rect(-360, -50, 60, 30), {"type": "Image"},
                                        {"type": "PortraitMouse", **{k: f"Portraits/Mouth_{k}" for k in
                                         ["Mu", "Hi", "No", "Ae", "Lak", "Tuk", "Huk", "Chu", "Chutwo"]}}]})
    else:
        children.append({"name": "Portrait",
                         "components": [rect(-360, 0, 160, 160), {"type": "Image", "sprite": "Portraits/Guide/Happy"}]})
    return {"name": name, "active": False,
            "components": [rect(x, y, 960, 220), {"type": "Image", "sprite": "Sprites/HUD/TalkBox"},
                           {"type": "Animator", "controller": "Animators/TalkBox"}],
            "children": children}


# The talk boxes and signs belong to the play layer: they go under the pause, game-over and clear cards, which
# cover the run when they open.
under_cards = [
    box("TalkBox", 0, 150, "player"),
    box("GuideBox", 300, 380, "guide"),
    # The flashes beside the action they name, clear of the character at the left.
    {"name": "AttackSign", "active": False,
     "components": [rect(700, -180, 300, 96), {"type": "Image", "sprite": "Tutorial/AttackSign"}]},
    {"name": "DodgeSign", "active": False,
     "components": [rect(-420, -300, 300, 96), {"type": "Image", "sprite": "Tutorial/DodgeSign"}]},
]
first_card = next(i for i, c in enumerate(canvas["children"]) if c["name"] == "PausePanel")
canvas["children"][first_card:first_card] = under_cards
canvas["children"] += [
    {"name": "White", "active": False,
     "components": [rect(0, 0, 1920, 1080), {"type": "Image", "color": [1, 1, 1, 1]}]},
]

(root / "content/scenes/Tutorial.json").write_text(json.dumps({"objects": objects}, ensure_ascii=False) + "\n")
print("content/scenes/Tutorial.json:", len(level), "level entries")
