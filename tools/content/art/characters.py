"""The nine characters: how one is drawn in a pose (for any picture of the game), and the stage's animation sheets.

    import characters
    svg = characters.draw_character("Chara_3", "B", "run", phase=0.25)   # an SVG fragment, feet at (0, 0)
    svg = characters.portrait("Chara_1", "A", "happy")                   # head and shoulders, chin at (0, 0)

The look of each character (hair, accessory, outfit, height, build, five palettes) is data in
content/art/characters.json. A figure is a small skeleton (hip, torso, head, two arms and two legs of two parts)
posed by joint angles; limbs are ink-outlined strokes, so every pose keeps the game's line. Pixels are 100 per
world unit: a standing figure is about 1.9 units tall, facing right (the way the stage runs).

As a group, `build` writes one sheet per character and palette under Characters/Chara_N_X/ (every animation frame
a sprite), one reskin asset per palette that maps the Player animator's states to those frames, and the finale
photo's still.
"""

import json
import math
import os

import common
from common import PALETTE, LINE, circle, ellipse, group, limb, path, poly, num

SOURCES = ["content/art/characters.json"]
CHARACTERS_FILE = os.path.join(common.ART, "characters.json")
PALETTES = "ABCDE"

with open(CHARACTERS_FILE, encoding="utf-8") as _f:
    _DATA = json.load(_f)
CHARACTERS = {c["id"]: c for c in _DATA["characters"]}

# Bone lengths in pixels for height 1.
THIGH, SHIN, TORSO, UPPER_ARM, FOREARM, HEAD_R = 42, 40, 48, 30, 28, 31
LEG_W, ARM_W = 20, 15


def _at(p, length, angle):
    """The end of a bone from p at `angle` degrees (0 points down, positive swings forward, to +x)."""
    a = math.radians(angle)
    return (p[0] + length * math.sin(a), p[1] + length * math.cos(a))


# ------------------------------------------------------------------------------------------------ poses

# A pose: torso lean (degrees forward), head tilt, body offset (dx, dy; negative dy lifts), and per limb the upper
# and lower joint angles: legs (hip angle, knee bend back), arms (shoulder angle, elbow bend forward). "f" limbs are
# the near side, "b" the far side. "spin" turns the whole figure about its middle (somersaults).

def _pose(lean=4, tilt=0, dx=0, dy=0, lf=(0, 4), lb=(0, 4), af=(10, 20), ab=(-10, 20), spin=0, face="normal",
          extra=None):
    return {"lean": lean, "tilt": tilt, "dx": dx, "dy": dy, "lf": lf, "lb": lb, "af": af, "ab": ab, "spin": spin,
            "face": face, "extra": extra or []}


def _run(phase):
    s = math.sin(2 * math.pi * phase)
    c = math.cos(2 * math.pi * phase)
    # The leg swinging forward folds its knee; the one pushing back straightens.
    lf = (38 * s, 12 + 62 * max(0.0, c) + 18 * max(0.0, -s))
    lb = (-38 * s, 12 + 62 * max(0.0, -c) + 18 * max(0.0, s))
    return _pose(lean=14, tilt=-4, dy=-7 * abs(math.sin(2 * math.pi * phase + 0.6)) + 4, lf=lf, lb=lb,
                 af=(-48 * s, 78), ab=(48 * s, 78), extra=["hair_flow"])


def pose(name, phase=0.0):
    """The joint angles of a named pose; phase (0..1) moves through the cycles of run, idle and the flips."""
    if name == "run":
        return _run(phase)
    if name in ("idle", "stand"):
        b = math.sin(2 * math.pi * phase)
        return _pose(lean=2, dy=1.5 * b, lf=(6, 6), lb=(-6, 6), af=(12, 22 + 4 * b), ab=(-12, 22 + 4 * b))
    if name == "jump":  # launch, rise, tuck at the top, reach down for the landing (about the time in the air)
        if phase < 0.25:
            return _pose(lean=8, tilt=-8, lf=(-10, 10), lb=(-25, 20), af=(150, 20), ab=(130, 30),
                         extra=["speed_lines"])
        if phase < 0.5:
            return _pose(lean=6, tilt=-6, lf=(30, 60), lb=(0, 40), af=(135, 30), ab=(110, 40))
        if phase < 0.75:
            return _pose(lean=10, tilt=-4, lf=(60, 100), lb=(30, 90), af=(100, 50), ab=(80, 50))
        return _pose(lean=4, tilt=4, lf=(20, 20), lb=(-15, 30), af=(60, 20), ab=(-40, 30))
    if name == "djump":  # a tucked somersault, then the reach down for the landing
        # The state lasts as long as the longest fall after a second jump, so the last quarter is the landing pose:
        # a shorter somersault ended in the air and showed the run cycle there.
        if phase < 0.75:
            # turned about a middle a little forward and low, so the tallest hair stays inside the cell all round
            return _pose(lean=20, dx=12, dy=-12, lf=(85, 130), lb=(70, 120), af=(60, 90), ab=(40, 100),
                         spin=360 * phase / 0.75, extra=["swirl"])
        return _pose(lean=4, tilt=4, lf=(20, 20), lb=(-15, 30), af=(60, 20), ab=(-40, 30))
    if name in ("attack1", "Aattack1"):  # a straight punch
        air = name.startswith("A")
        legs = dict(lf=(50, 90), lb=(10, 60)) if air else dict(lf=(30, 20), lb=(-30, 10))
        if phase < 0.5:
            return _pose(lean=22, dy=-4 if air else 6, af=(100, 0), ab=(-40, 60), extra=["punch_burst"], **legs)
        return _pose(lean=16, dy=-2 if air else 4, af=(80, 30), ab=(-30, 70), **legs)
    if name in ("attack2", "Aattack2"):  # a high kick
        air = name.startswith("A")
        if phase < 0.5:
            return _pose(lean=-18, dy=-4 if air else 2, lf=(105, 0), lb=(-12 if not air else 30, 8 if not air else 70),
                         af=(-60, 40), ab=(60, 50), extra=["kick_burst"])
        return _pose(lean=-8, dy=-2 if air else 2, lf=(70, 40), lb=(30, 70) if air else (-10, 10), af=(-40, 40),
                     ab=(40, 50))
    if name in ("dodge1", "Ddodge1"):  # a duck under, leaning back
        air = name.startswith("D")
        if phase < 0.5:
            return _pose(lean=-24, tilt=6, dy=24 if not air else -6, lf=(60, 100), lb=(20, 90), af=(40, 110),
                         ab=(20, 110), face="focus", extra=["dodge_blur"])
        return _pose(lean=-14, tilt=4, dy=12 if not air else -4, lf=(40, 70), lb=(10, 60), af=(30, 90), ab=(10, 90),
                     face="focus")
    if name in ("dodge2", "Ddodge2"):  # a low slide
        air = name.startswith("D")
        if phase < 0.5:
            return _pose(lean=38, dy=40 if not air else 0, lf=(85, 20), lb=(-50, 110), af=(-70, 30), ab=(-100, 20),
                         face="focus", extra=["dodge_blur"])
        return _pose(lean=28, dy=28 if not air else 0, lf=(70, 40), lb=(-30, 90), af=(-50, 40), ab=(-80, 30),
                     face="focus")
    if name == "ouch":
        k = 1 - phase
        return _pose(lean=-22 * k - 6, tilt=12 * k, dx=-8 * k, lf=(20, 30), lb=(-10, 20), af=(140, 30), ab=(120, 40),
                     face="hurt", extra=["stars"] if phase < 0.5 else [])
    if name == "die":
        # Falling backwards the hips slide forwards (dx), so the head and hair stay inside the drawing's cell, and
        # the figure comes to rest on the ground, knees up, rather than sunk into it.
        if phase < 0.25:
            return _pose(lean=-30, tilt=15, dy=-10, lf=(30, 40), lb=(-20, 30), af=(150, 20), ab=(130, 30), face="hurt",
                         extra=["stars"])
        if phase < 0.5:
            return _pose(lean=-60, tilt=20, dx=30, dy=10, lf=(50, 30), lb=(20, 40), af=(170, 10), ab=(150, 20),
                         face="out")
        if phase < 0.75:
            return _pose(lean=-82, tilt=16, dx=40, dy=56, lf=(105, 90), lb=(95, 60), af=(175, 0), ab=(160, 10),
                         face="out", extra=["on_floor"])
        return _pose(lean=-90, tilt=18, dx=50, dy=62, lf=(115, 105), lb=(100, 60), af=(178, 0), ab=(165, 6),
                     face="out", extra=["ghost", "on_floor"])
    if name == "cheese":  # the finale photo: a peace sign and a heel kicked up, the standing foot on the ground
        return _pose(lean=0, tilt=-6, lf=(12, 8), lb=(-25, 120), af=(160, -20), ab=(-30, 50), face="happy",
                     extra=["peace"] + (["sparkle"] if phase >= 0.5 else []))
    raise ValueError(f"no pose '{name}'")


# ------------------------------------------------------------------------------------------------ drawing

def _hair(style, c, pal, head, r, phase, back):
    """Hair drawn behind (back=True) or over the head. head is the head's centre; the face looks to +x."""
    hx, hy = head
    hair = pal["hair"]
    dark = common.shade(hair, 0.25)
    flow = math.sin(2 * math.pi * phase) * 6
    out = []
    if back:
        if style == "ponytail":
            out.append(path(f"M{num(hx - r * 0.6)},{num(hy - r * 0.7)} Q{num(hx - r * 2.1)},{num(hy - r * 0.9 + flow)} "
                            f"{num(hx - r * 2.3)},{num(hy + r * 0.6 + flow)} Q{num(hx - r * 1.4)},{num(hy + r * 0.1)} "
                            f"{num(hx - r * 0.7)},{num(hy)} Z", hair))
        elif style == "long":
            out.append(path(f"M{num(hx - r * 0.9)},{num(hy - r * 0.6)} Q{num(hx - r * 1.5)},{num(hy + r * 0.8)} "
                            f"{num(hx - r * 1.5 - flow)},{num(hy + r * 2.3)} L{num(hx - r * 0.2 - flow)},{num(hy + r * 2.0)} "
                            f"Q{num(hx + r * 0.1)},{num(hy + r)} {num(hx + r * 0.2)},{num(hy)} Z", hair))
        elif style == "twintails":
            for side, dy in ((-1.0, 0), (0.3, 0.15)):
                bx = hx + side * r * 0.9
                out.append(path(f"M{num(bx)},{num(hy - r * 0.7)} Q{num(bx - r * 1.2)},{num(hy + flow)} "
                                f"{num(bx - r * 0.9 - flow)},{num(hy + r * (1.9 + dy))} Q{num(bx - r * 0.3)},{num(hy + r * 0.6)} "
                                f"{num(bx + r * 0.1)},{num(hy - r * 0.2)} Z", hair if side < 0 else dark))
        elif style == "buns":
            out.append(circle(hx - r * 0.65, hy - r * 0.85, r * 0.42, dark))
        elif style == "bob":
            out.append(path(f"M{num(hx - r * 1.15)},{num(hy - r * 0.2)} Q{num(hx - r * 1.25)},{num(hy + r * 0.95)} "
                            f"{num(hx - r * 0.2)},{num(hy + r * 1.0)} L{num(hx + r * 0.6)},{num(hy + r * 0.3)} "
                            f"L{num(hx)},{num(hy - r)} Z", hair))
        return "".join(out)
    # The cap of hair over the skull, then the style's own shapes.
    top = (f"M{num(hx - r * 1.05)},{num(hy + r * 0.15)} Q{num(hx - r * 1.15)},{num(hy - r * 1.25)} "
           f"{num(hx + r * 0.2)},{num(hy - r * 1.12)} Q{num(hx + r * 1.15)},{num(hy - r * 0.95)} "
           f"{num(hx + r * 1.02)},{num(hy - r * 0.2)} Q{num(hx + r * 0.3)},{num(hy - r * 0.55)} "
           f"{num(hx - r * 0.2)},{num(hy - r * 0.35)} Q{num(hx - r * 0.55)},{num(hy - r * 0.1)} "
           f"{num(hx - r * 0.6)},{num(hy + r * 0.4)} Z")
    if style == "spiky":
        spikes = [(hx - r * 1.0, hy - r * 0.2), (hx - r * 1.7, hy - r * 0.9), (hx - r * 0.8, hy - r * 0.9),
                  (hx - r * 1.0, hy - r * 1.7), (hx - r * 0.1, hy - r * 1.2), (hx + r * 0.3, hy - r * 1.9),
                  (hx + r * 0.6, hy - r * 1.05), (hx + r * 1.4, hy - r * 1.2), (hx + r * 1.0, hy - r * 0.5),
                  (hx + r * 0.3, hy - r * 0.55), (hx - r * 0.3, hy - r * 0.3), (hx - r * 0.55, hy + r * 0.4)]
        out.append(poly(spikes, hair))
    elif style == "mohawk":
        out.append(path(top, dark))
        crest = [(hx - r * 0.9, hy - r * 0.6), (hx - r * 1.3, hy - r * 1.3), (hx - r * 0.5, hy - r * 1.1),
                 (hx - r * 0.4, hy - r * 1.9), (hx + r * 0.2, hy - r * 1.15), (hx + r * 0.5, hy - r * 1.85),
                 (hx + r * 0.8, hy - r * 0.9)]
        out.append(poly(crest, hair))
    elif style == "cap":
        out.append(path(f"M{num(hx - r * 1.1)},{num(hy - r * 0.1)} Q{num(hx - r * 1.05)},{num(hy - r * 1.3)} "
                        f"{num(hx + r * 0.1)},{num(hy - r * 1.15)} Q{num(hx + r)},{num(hy - r * 1.05)} "
                        f"{num(hx + r * 1.0)},{num(hy - r * 0.45)} L{num(hx + r * 1.9)},{num(hy - r * 0.35)} "
                        f"Q{num(hx + r * 1.7)},{num(hy - r * 0.05)} {num(hx + r * 0.9)},{num(hy - r * 0.1)} "
                        f"L{num(hx - r * 0.55)},{num(hy - r * 0.05)} L{num(hx - r * 0.7)},{num(hy + r * 0.35)} Z",
                        pal["accent"]))
        out.append(path(f"M{num(hx - r * 0.2)},{num(hy - r * 1.16)} Q{num(hx + r * 0.4)},{num(hy - r * 0.8)} "
                        f"{num(hx + r * 0.5)},{num(hy - r * 0.42)}", "none"))
        return "".join(out)
    else:
        out.append(path(top, hair))
        if style == "bob":
            out.append(path(f"M{num(hx + r * 0.7)},{num(hy - r * 0.7)} Q{num(hx + r * 1.25)},{num(hy)} "
                            f"{num(hx + r * 0.8)},{num(hy + r * 0.45)} L{num(hx + r * 0.6)},{num(hy - r * 0.3)} Z", hair))
        if style == "buns":
            out.append(circle(hx + r * 0.1, hy - r * 1.15, r * 0.42, hair))
        if style in ("short", "ponytail", "long", "twintails"):
            # a fringe lock over the brow
            out.append(path(f"M{num(hx + r * 0.2)},{num(hy - r * 1.0)} Q{num(hx + r * 1.1)},{num(hy - r * 0.8)} "
                            f"{num(hx + r * 0.95)},{num(hy - r * 0.05)} Q{num(hx + r * 0.65)},{num(hy - r * 0.5)} "
                            f"{num(hx + r * 0.05)},{num(hy - r * 0.55)} Z", hair))
    # a shine on the hair
    out.append(path(f"M{num(hx - r * 0.55)},{num(hy - r * 0.85)} Q{num(hx - r * 0.1)},{num(hy - r * 1.05)} "
                    f"{num(hx + r * 0.35)},{num(hy - r * 0.95)}", "none", width=3.5, color=common.light(hair, 0.45)))
    return "".join(out)


def _face(kind, pal, head, r):
    hx, hy = head
    ink = LINE["color"]
    e1, e2 = (hx + r * 0.28, hy - r * 0.05), (hx + r * 0.78, hy - r * 0.05)
    out = []
    if kind in ("normal", "focus", "happy"):
        for ex, ey in (e1, e2):
            if kind == "happy":
                out.append(path(f"M{num(ex - 5)},{num(ey + 2)} Q{num(ex)},{num(ey - 6)} {num(ex + 5)},{num(ey + 2)}",
                                width=3.5))
            else:
                h = 8 if kind == "normal" else 6
                out.append(ellipse(ex, ey, 3.6, h / 2 + 1, pal["eyes"], width=2.2))
                out.append(circle(ex + 1, ey - 2, 1.4, PALETTE["paper"], line=False))
        if kind == "focus":
            out.append(path(f"M{num(e1[0] - 5)},{num(e1[1] - 9)} L{num(e2[0] + 5)},{num(e2[1] - 7)}", width=3))
        mx, my = hx + r * 0.62, hy + r * 0.5
        if kind == "happy":
            out.append(path(f"M{num(mx - 8)},{num(my - 2)} Q{num(mx)},{num(my + 9)} {num(mx + 7)},{num(my - 3)} Z",
                            common.mix(PALETTE["rose"], PALETTE["ink"], 0.3), width=2.5))
        elif kind == "focus":
            out.append(path(f"M{num(mx - 5)},{num(my + 1)} L{num(mx + 5)},{num(my)}", width=3))
        else:
            out.append(path(f"M{num(mx - 6)},{num(my - 1)} Q{num(mx)},{num(my + 4)} {num(mx + 5)},{num(my - 2)}",
                            width=3))
    elif kind == "hurt":  # >_<
        for (ex, ey), s in ((e1, 1), (e2, -1)):
            out.append(path(f"M{num(ex - 5 * s)},{num(ey - 5)} L{num(ex + 4 * s)},{num(ey)} L{num(ex - 5 * s)},{num(ey + 5)}",
                            width=3.2))
        mx, my = hx + r * 0.6, hy + r * 0.52
        out.append(ellipse(mx, my, 5, 4, common.mix(PALETTE["rose"], ink, 0.4), width=2.5))
    elif kind == "out":  # x x
        for ex, ey in (e1, e2):
            out.append(path(f"M{num(ex - 4)},{num(ey - 4)} L{num(ex + 4)},{num(ey + 4)} M{num(ex + 4)},{num(ey - 4)} "
                            f"L{num(ex - 4)},{num(ey + 4)}", width=3))
        out.append(path(f"M{num(hx + r * 0.4)},{num(hy + r * 0.55)} Q{num(hx + r * 0.6)},{num(hy + r * 0.4)} "
                        f"{num(hx + r * 0.8)},{num(hy + r * 0.55)}", width=3))
    # a blush
    out.append(ellipse(hx + r * 0.45, hy + r * 0.35, 5, 2.6, PALETTE["rose"], line=False, opacity=0.45))
    return "".join(out)


def _accessory(kind, pal, head, r, phase, neck):
    hx, hy = head
    acc = pal["accent"]
    if kind == "headband":
        return path(f"M{num(hx - r * 1.0)},{num(hy - r * 0.35)} Q{num(hx)},{num(hy - r * 0.85)} "
                    f"{num(hx + r * 0.98)},{num(hy - r * 0.5)}", "none", width=LINE["width"] + 7) + \
               path(f"M{num(hx - r * 1.0)},{num(hy - r * 0.35)} Q{num(hx)},{num(hy - r * 0.85)} "
                    f"{num(hx + r * 0.98)},{num(hy - r * 0.5)}", "none", width=7, color=acc) + \
               path(f"M{num(hx - r * 0.95)},{num(hy - r * 0.4)} l{num(-r * 0.8)},{num(r * 0.2 + math.sin(phase * 6.28) * 5)} "
                    f"l{num(r * 0.1)},{num(r * 0.3)} Z", acc)
    if kind == "headphones":
        return path(f"M{num(hx - r * 0.55)},{num(hy + r * 0.1)} Q{num(hx - r * 0.4)},{num(hy - r * 1.5)} "
                    f"{num(hx + r * 0.6)},{num(hy - r * 1.0)}", "none", width=LINE["width"] + 6) + \
               path(f"M{num(hx - r * 0.55)},{num(hy + r * 0.1)} Q{num(hx - r * 0.4)},{num(hy - r * 1.5)} "
                    f"{num(hx + r * 0.6)},{num(hy - r * 1.0)}", "none", width=6, color=acc) + \
               ellipse(hx - r * 0.45, hy + r * 0.1, r * 0.32, r * 0.42, acc) + \
               ellipse(hx - r * 0.45, hy + r * 0.1, r * 0.14, r * 0.22, common.shade(acc, 0.4), line=False)
    if kind == "goggles":
        return path(f"M{num(hx - r * 1.02)},{num(hy - r * 0.55)} L{num(hx + r * 0.2)},{num(hy - r * 0.9)}", "none",
                    width=LINE["width"] + 6) + \
               path(f"M{num(hx - r * 1.02)},{num(hy - r * 0.55)} L{num(hx + r * 0.2)},{num(hy - r * 0.9)}", "none",
                    width=6, color=common.shade(acc, 0.2)) + \
               ellipse(hx + r * 0.45, hy - r * 0.92, r * 0.42, r * 0.3, PALETTE["cool"]) + \
               path(f"M{num(hx + r * 0.25)},{num(hy - r * 0.98)} l{num(r * 0.3)},{num(-r * 0.08)}", width=3,
                    color=PALETTE["paper"])
    if kind == "scarf":
        nx, ny = neck
        w = math.sin(phase * 6.28) * 6
        return path(f"M{num(nx - 4)},{num(ny - 2)} Q{num(nx - 40)},{num(ny - 6 + w)} {num(nx - 62)},{num(ny + 6 + w)} "
                    f"L{num(nx - 56)},{num(ny + 16 + w)} Q{num(nx - 34)},{num(ny + 8)} {num(nx - 2)},{num(ny + 10)} Z", acc) + \
               ellipse(nx + 2, ny + 2, 16, 8, acc)
    return ""


def _effects(kinds, pal, head, hand, foot, center):
    out = []
    if "speed_lines" in kinds:
        for i, dx in enumerate((-22, 0, 22)):
            out.append(path(f"M{num(center[0] + dx)},{num(center[1] + 70)} l0,{num(40 + i * 8)}", width=4,
                            color=PALETTE["paper"], opacity=0.8))
    if "punch_burst" in kinds:
        x, y = hand
        star = [(x + 18 * math.cos(a) * (1 if k % 2 == 0 else 0.45), y + 18 * math.sin(a) * (1 if k % 2 == 0 else 0.45))
                for k, a in enumerate(i * math.pi / 5 for i in range(10))]
        out.append(poly(star, PALETTE["lemon"], width=3))
        for a in (-30, 0, 30):
            out.append(path(f"M{num(x - 30)},{num(y + a * 0.5)} l{num(-28)},0", width=4, color=PALETTE["paper"]))
    if "kick_burst" in kinds:
        x, y = foot
        out.append(path(f"M{num(x - 50)},{num(y + 40)} Q{num(x - 10)},{num(y - 30)} {num(x + 30)},{num(y - 10)}",
                        width=9, color=PALETTE["paper"], opacity=0.75))
        out.append(circle(x + 8, y, 12, PALETTE["lemon"], width=3))
    if "dodge_blur" in kinds:
        for i, dy in enumerate((-40, -10, 20)):
            # short enough to end inside the cell when the body leans back
            out.append(path(f"M{num(center[0] - 40 - i * 6)},{num(center[1] + dy)} l{num(-34)},0", width=5,
                            color=PALETTE["cool"], opacity=0.7))
    if "swirl" in kinds:
        out.append(path(f"M{num(center[0] - 60)},{num(center[1])} A60,60 0 0 1 {num(center[0] + 50)},{num(center[1] - 30)}",
                        width=5, color=PALETTE["paper"], opacity=0.7))
    if "stars" in kinds:
        hx, hy = head
        for i, (dx, dy) in enumerate(((-30, -34), (10, -46), (40, -30))):  # under the cell's top on the tallest
            x, y = hx + dx, hy + dy
            s = 9 if i != 1 else 11
            star = [(x + s * math.cos(a) * (1 if k % 2 == 0 else 0.45), y + s * math.sin(a) * (1 if k % 2 == 0 else 0.45))
                    for k, a in enumerate(-math.pi / 2 + i2 * math.pi / 5 for i2 in range(10))]
            out.append(poly(star, PALETTE["lemon"], width=2.5))
    if "ghost" in kinds:
        x, y = head[0] + 10, head[1] - 70
        out.append(path(f"M{num(x - 14)},{num(y + 18)} Q{num(x - 16)},{num(y - 16)} {num(x)},{num(y - 16)} "
                        f"Q{num(x + 16)},{num(y - 16)} {num(x + 14)},{num(y + 18)} l-7,-5 l-7,5 l-7,-5 Z",
                        PALETTE["paper"], width=3, opacity=0.85))
    if "sparkle" in kinds:
        for dx, dy, s in ((-60, -150, 10), (55, -170, 8), (70, -60, 7)):
            x, y = center[0] + dx, center[1] + dy
            out.append(path(f"M{num(x)},{num(y - s)} L{num(x + s * 0.3)},{num(y - s * 0.3)} L{num(x + s)},{num(y)} "
                            f"L{num(x + s * 0.3)},{num(y + s * 0.3)} L{num(x)},{num(y + s)} L{num(x - s * 0.3)},{num(y + s * 0.3)} "
                            f"L{num(x - s)},{num(y)} L{num(x - s * 0.3)},{num(y - s * 0.3)} Z", PALETTE["gold"], width=2))
    return "".join(out)


def draw_character(chara, palette, pose_name, phase=0.0, expression=None):
    """One character in a pose, as an SVG fragment with the feet at (0, 0), facing right, 100 pixels per unit.

    chara: "Chara_1" ... "Chara_9" (or a look of the same shape as theirs, for extras like the fan); palette: "A" ... "E"; pose_name: run, idle, stand, jump, djump, attack1,
    attack2, Aattack1, Aattack2, dodge1, dodge2, Ddodge1, Ddodge2, ouch, die, cheese; phase: 0..1 through the pose;
    expression: normal, happy, focus, hurt or out, to override the pose's own face."""
    c = chara if isinstance(chara, dict) else CHARACTERS[chara]
    pal = c["palettes"][palette]
    p = pose(pose_name, phase)
    k = c["height"]
    b = c["build"]
    thigh, shin, torso = THIGH * k, SHIN * k, TORSO * k
    upper, fore = UPPER_ARM * k, FOREARM * k
    r = HEAD_R * (0.96 + 0.04 * k)
    leg_w, arm_w = LEG_W * b, ARM_W * b

    hip = (p["dx"], -(thigh + shin) + p["dy"])
    lean = p["lean"]
    neck = (hip[0] + torso * math.sin(math.radians(lean)), hip[1] - torso * math.cos(math.radians(lean)))
    head = (neck[0] + (r + 2) * math.sin(math.radians(lean + p["tilt"])) + 2,
            neck[1] - (r + 2) * math.cos(math.radians(lean + p["tilt"])))
    shoulder = (neck[0] - 2, neck[1] + 6)

    def leg(angles):
        a, bend = angles
        knee = _at(hip, thigh, a)
        foot = _at(knee, shin, a - bend)
        return knee, foot

    def arm(angles):
        a, bend = angles
        elbow = _at(shoulder, upper, a)
        hand = _at(elbow, fore, a + bend)
        return elbow, hand

    kf, ff = leg(p["lf"])
    kb, fb = leg(p["lb"])
    ef, hf = arm(p["af"])
    eb, hb = arm(p["ab"])

    def shoe(knee, foot, color):
        ang = math.atan2(foot[1] - knee[1], foot[0] - knee[0]) - math.pi / 2
        tip = (foot[0] + 13 * math.cos(ang), foot[1] + 13 * math.sin(ang))
        return limb([(foot[0] - 3 * math.cos(ang), foot[1] - 3 * math.sin(ang)), tip], color, 13)

    legs_c, legs_dark = pal["legs"], common.shade(pal["legs"], 0.3)
    outfit, outfit_dark = pal["outfit"], common.shade(pal["outfit"], 0.3)
    skin, skin_dark = pal["skin"], common.shade(pal["skin"], 0.22)

    parts = []
    parts.append(_hair(c["hair"], c, pal, head, r, phase, back=True))
    # far side: arm, leg
    sleeve_b = [shoulder, eb] if c["outfit"] != "vest" else []
    parts.append(limb([shoulder, eb, hb], skin_dark, arm_w))
    if sleeve_b:
        parts.append(limb(sleeve_b, outfit_dark, arm_w + 3))
    parts.append(limb([hip, kb, fb], legs_dark, leg_w))
    parts.append(shoe(kb, fb, common.shade(pal["shoes"], 0.3)))
    # torso: a tapered body from the shoulders to the hips, the outfit's shape over it
    ang = math.radians(lean)
    nx, ny = math.cos(ang), math.sin(ang)  # across the body
    sw, hw = 23 * b, 18 * b
    body = [(neck[0] - sw * nx, neck[1] - sw * ny), (neck[0] + sw * nx, neck[1] + sw * ny),
            (hip[0] + hw * nx, hip[1] + hw * ny), (hip[0] - hw * nx, hip[1] - hw * ny)]
    if c["outfit"] == "dress":
        skirt = [(hip[0] - (hw + 4) * nx, hip[1] - (hw + 4) * ny), (hip[0] + (hw + 4) * nx, hip[1] + (hw + 4) * ny),
                 (hip[0] + (hw + 18) * nx + 26 * ny * -1, hip[1] + 26), (hip[0] - (hw + 18) * nx, hip[1] + 26)]
    parts.append(limb([hip, kf, ff], legs_c, leg_w))
    parts.append(shoe(kf, ff, pal["shoes"]))
    parts.append(poly(body, outfit))
    if c["outfit"] == "dress":
        parts.append(poly(skirt, outfit))
        parts.append(path(f"M{num(skirt[3][0] + 6)},{num(skirt[3][1] - 5)} L{num(skirt[2][0] - 6)},{num(skirt[2][1] - 5)}",
                          width=4, color=pal["accent"]))
    # outfit details: a stripe down the front (jacket, tracksuit), a pocket (hoodie), an open front (vest)
    mid_top = ((neck[0] + body[1][0]) / 2, (neck[1] + body[1][1]) / 2)
    mid_bot = ((hip[0] + body[2][0]) / 2, (hip[1] + body[2][1]) / 2)
    if c["outfit"] in ("jacket", "tracksuit"):
        parts.append(path(f"M{num(mid_top[0])},{num(mid_top[1] + 4)} L{num(mid_bot[0])},{num(mid_bot[1] - 2)}",
                          width=5, color=pal["accent"]))
    elif c["outfit"] == "hoodie":
        parts.append(path(f"M{num(hip[0] - 2)},{num(hip[1] - 16)} L{num(hip[0] + 14)},{num(hip[1] - 16)} "
                          f"L{num(hip[0] + 12)},{num(hip[1] - 4)} L{num(hip[0])},{num(hip[1] - 4)} Z",
                          common.shade(outfit, 0.15), width=3))
        parts.append(path(f"M{num(neck[0] - 14 * nx)},{num(neck[1] - 10)} Q{num(neck[0] - 24)},{num(neck[1] + 6)} "
                          f"{num(neck[0] - 4)},{num(neck[1] + 10)}", width=3, color=pal["accent"]))
    elif c["outfit"] == "vest":
        parts.append(poly([(neck[0] + 2 * nx, neck[1] + 2 * ny), (mid_top[0] + 6, mid_top[1]), (mid_bot[0] + 4, mid_bot[1] - 6),
                           (hip[0] + 4 * nx, hip[1] - 6)], pal["accent"], width=3))
    # a belt
    parts.append(path(f"M{num(body[3][0])},{num(body[3][1] - 3)} L{num(body[2][0])},{num(body[2][1] - 3)}", width=5,
                      color=common.shade(legs_c, 0.45)))
    # head
    parts.append(_accessory(c["accessory"], pal, head, r, phase, neck) if c["accessory"] == "scarf" else "")
    parts.append(circle(head[0], head[1], r, skin))
    # an ear
    parts.append(ellipse(head[0] - r * 0.3, head[1] + r * 0.14, 4, 6, common.mix(skin, PALETTE["rose"], 0.15), width=2.5))
    parts.append(_face(expression or p["face"], pal, head, r))
    parts.append(_hair(c["hair"], c, pal, head, r, phase, back=False))
    if c["accessory"] != "scarf":
        parts.append(_accessory(c["accessory"], pal, head, r, phase, neck))
    # near arm
    sleeve_f = [shoulder, ef] if c["outfit"] != "vest" else []
    parts.append(limb([shoulder, ef, hf], skin, arm_w))
    if sleeve_f:
        parts.append(limb(sleeve_f, outfit, arm_w + 3))
    if "peace" in p["extra"]:
        # two fingers up from the raised hand
        parts.append(limb([hf, (hf[0] - 5, hf[1] - 18)], skin, 5, outline=3))
        parts.append(limb([hf, (hf[0] + 6, hf[1] - 17)], skin, 5, outline=3))
    parts.append(circle(hf[0], hf[1], 8 * b, skin, width=4))
    parts.append(circle(hb[0], hb[1], 7.5 * b, skin_dark, width=4))
    center = ((hip[0] + neck[0]) / 2, (hip[1] + neck[1]) / 2)
    figure = "".join(parts)
    if p["spin"]:
        figure = f'<g transform="rotate({num(p["spin"])} {num(center[0])} {num(center[1])})">{figure}</g>'
    if "on_floor" in p["extra"]:
        # lying down, long hair that hangs from the head would go through the ground: the floor cuts it
        ident = f"floor_{c['id']}_{palette}_{pose_name}_{int(phase * 100)}"
        figure = f'<clipPath id="{ident}"><rect x="-400" y="-400" width="800" height="404"/></clipPath>' \
                 f'<g clip-path="url(#{ident})">{figure}</g>'
    effects = _effects(p["extra"], pal, head, hf, ff, center)
    # a soft shadow under the feet, only in the poses made standing: the whole sprite rises with a jump, so a shadow
    # drawn into it would float in the air
    on_ground = pose_name in ("run", "idle", "stand", "attack1", "attack2", "dodge1", "dodge2", "ouch", "die")
    ground = ellipse(0, 0, 34, 6, PALETTE["ink"], line=False, opacity=0.25) if on_ground else ""
    return ground + figure + effects


def portrait(chara, palette, expression="normal", scale=1.6):
    """Head and shoulders: the standing figure enlarged `scale` times and cut at the chest, with the chin at (0, 0);
    it fills 140 * scale pixels across, from 112 * scale above the chin to 40 * scale below (cards, talk boxes)."""
    c = chara if isinstance(chara, dict) else CHARACTERS[chara]
    k = c["height"]
    chin = -(THIGH + SHIN + TORSO) * k - 2  # the neck of the standing pose, near enough for every build
    ident = f"bust_{c['id']}_{palette}_{expression}".replace(" ", "_")
    w, up, down = 70 * scale, 112 * scale, 40 * scale
    clip = f'<clipPath id="{ident}"><rect x="{num(-w)}" y="{num(-up)}" width="{num(2 * w)}" height="{num(up + down)}"/></clipPath>'
    body = draw_character(c, palette, "stand", 0.0, expression)
    return clip + f'<g clip-path="url(#{ident})"><g transform="scale({num(scale)}) translate(0 {num(-chin)})">{body}</g></g>'


# ------------------------------------------------------------------------------------------------ the stage sheets

# The Player animator's states and the frames drawn for each (evenly over the state's length). Air attacks and
# dodges have their own drawings (legs tucked), so the character never seems to stand on air. Landing plays
# "idle", and a stage character never stands still: it shows the run cycle (RUN_TOO).
STATE_FRAMES = [
    ("run", 8, True), ("jump", 4, False), ("djump", 8, False),
    ("attack1", 2, False), ("attack2", 2, False), ("Aattack1", 2, False), ("Aattack2", 2, False),
    ("dodge1", 2, False), ("dodge2", 2, False), ("Ddodge1", 2, False), ("Ddodge2", 2, False),
    ("ouch", 2, False), ("cheese", 2, False), ("die", 4, False),
]
RUN_TOO = ["idle"]
# Pixels around each frame: BACK of them behind the feet (a ponytail swings far back when the figure leans back),
# the feet FEET above the cell's bottom (the launch's speed lines reach below them).
CELL = (270, 270)
BACK = 120
FEET = 34


def build(out):
    for cid in sorted(CHARACTERS):
        for pal in PALETTES:
            folder = f"Characters/{cid}_{pal}"
            sheet = out.sheet(f"{folder}/Sheet", max_width=2048, pixels_per_unit=80)
            states = []
            for state, count, looping in STATE_FRAMES:
                keys = []
                for i in range(count):
                    phase = i / count
                    name = f"{folder}/{state}_{i}"
                    frame = sheet.add(name, draw_character(cid, pal, state, phase), CELL, pivot=(BACK / CELL[0], FEET / CELL[1]))
                    if (cid, pal, state, i) == ("Chara_1", "A", "run", 0):
                        sheet.alias("Sprites/Player", frame)  # the stage's character sprite before the art
                    keys.append({"sprite": name, "frameNumber": i, "normalizedTime": round(phase, 4)})
                states.append({"name": state, "isLooping": looping, "keyframes": keys})
                if state == "run":
                    states += [{"name": other, "isLooping": True, "keyframes": keys} for other in RUN_TOO]
            sheet.build()
            out.json(f"{folder}/Skin.reskin.json", {"animatorController": "Animators/Player", "states": states})
