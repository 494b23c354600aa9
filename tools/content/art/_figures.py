"""People for the front end, the shop and the story. The nine characters' look is the shared one
(content/art/characters.json, drawn standing by characters.draw_character, as on the stage); this module adds what
the stage never needs: a bust facing the viewer with a face in one of five expressions (story actors, the tutorial's
talk portraits), drawn from the same hair, accessory, outfit and palette colours. The cafe's owner, who is in the
story but not on the stage, is described here in the same terms."""

import math

import characters
import common
import _frontkit as k
from common import PALETTE
from _frontkit import INK, f

SKINS = "ABCDE"
EXPRESSIONS = ["Normal", "Happy", "Angry", "Sad", "Surprised"]


def _look(record, letter):
    p = record["palettes"][letter]
    return dict(name=record["name"], hair=record["hair"], accessory=record["accessory"], outfit=record["outfit"],
                skin=p["skin"], hair_colour=p["hair"], main=p["outfit"], accent=p["accent"], legs=p["legs"],
                eyes=p["eyes"])


OWNER_RECORD = {"name": "Owner", "hair": "owner", "accessory": "glasses", "outfit": "apron",
                "palettes": {"A": {"skin": "#eec4a0", "hair": "#9aa3b5", "outfit": "#8a4f9e", "accent": "#2fb3a3",
                                   "legs": "#3d4a66", "shoes": "#1e1a2e", "eyes": "#3a2a20"}}}
OWNER = _look(OWNER_RECORD, "A")


def look(chara, skin=0):
    """The look of character 1 to 9 in palette 0 to 4, or a look given as it is (the owner)."""
    if isinstance(chara, dict):
        return chara
    return _look(characters.CHARACTERS[f"Chara_{chara}"], SKINS[skin])


def mix(a, b, t):
    return common.mix(a, b, t)


def palette(chara, skin):
    """The colours a card or a preview of this skin is framed in."""
    c = look(chara, skin)
    main = c["main"]
    return dict(main=main, light=common.light(main, 0.55), dark=common.shade(main, 0.35),
                accent=common.shade(main, 0.55), hair=c["hair_colour"], skin=c["skin"], eyes=c["eyes"])


def standing(chara, skin, cx, feet, height):
    """The character standing as on the stage (the shared drawing, facing right, smiling), `height` tall."""
    body = characters.draw_character(f"Chara_{chara}", SKINS[skin], "stand", 0.0, "happy")
    return k.group(body, f"translate({f(cx)} {f(feet)}) scale({f(height / 210)})")


# ----------------------------------------------------------------------------------------------- the head

def _sw(r):
    """The outline for a head of radius r: the game's line, a little heavier at bust size."""
    return max(common.LINE["width"], r * 0.04)


def hair_back(c, cx, cy, r):
    """The hair that falls behind the head and shoulders."""
    style, colour, sw = c["hair"], c["hair_colour"], _sw(r)
    dark = common.shade(colour, 0.25)
    if style == "long":
        return k.path(f"M{f(cx - r * 1.05)} {f(cy)} Q{f(cx - r * 1.25)} {f(cy + r * 1.6)} {f(cx - r * 1.1)} "
                      f"{f(cy + r * 2.4)} H{f(cx + r * 1.1)} Q{f(cx + r * 1.25)} {f(cy + r * 1.6)} {f(cx + r * 1.05)} "
                      f"{f(cy)} Z", colour, INK, sw)
    if style == "bob":
        return k.path(f"M{f(cx - r * 1.12)} {f(cy - r * 0.1)} Q{f(cx - r * 1.25)} {f(cy + r * 1.0)} {f(cx - r * 0.75)} "
                      f"{f(cy + r * 1.0)} H{f(cx + r * 0.75)} Q{f(cx + r * 1.25)} {f(cy + r * 1.0)} {f(cx + r * 1.12)} "
                      f"{f(cy - r * 0.1)} Z", colour, INK, sw)
    if style == "ponytail":  # tied high at the back, swinging out to one side
        return k.path(f"M{f(cx + r * 0.5)} {f(cy - r * 0.9)} Q{f(cx + r * 1.75)} {f(cy - r * 1.0)} {f(cx + r * 1.5)} "
                      f"{f(cy + r * 1.0)} Q{f(cx + r * 1.3)} {f(cy + r * 0.1)} {f(cx + r * 0.8)} {f(cy - r * 0.2)} Z",
                      colour, INK, sw)
    if style == "twintails":
        out = ""
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * r * 0.8)} {f(cy - r * 0.6)} Q{f(cx + s * r * 1.9)} {f(cy - r * 0.4)} "
                          f"{f(cx + s * r * 1.6)} {f(cy + r * 1.5)} Q{f(cx + s * r * 1.15)} {f(cy + r * 0.5)} "
                          f"{f(cx + s * r * 0.85)} {f(cy + r * 0.1)} Z", colour if s < 0 else dark, INK, sw)
        return out
    if style == "buns":
        return "".join(k.circle(cx + s * r * 0.72, cy - r * 0.9, r * 0.38, dark, INK, sw) for s in (-1, 1))
    return ""


def hair_front(c, cx, cy, r):
    """The cap of hair over the skull and the style's own shapes, drawn over the face's top."""
    style, colour, sw = c["hair"], c["hair_colour"], _sw(r)
    shine = k.path(f"M{f(cx - r * 0.55)} {f(cy - r * 0.88)} Q{f(cx - r * 0.1)} {f(cy - r * 1.06)} {f(cx + r * 0.3)} "
                   f"{f(cy - r * 0.98)}", stroke=common.light(colour, 0.45), sw=sw * 0.8)
    if style == "spiky":
        pts = []
        for i in range(7):  # valleys on the crown, a spike between each two
            a = math.pi + i * math.pi / 6
            pts.append((cx + r * 1.0 * math.cos(a), cy - r * 0.05 + r * 1.0 * math.sin(a)))
            if i < 6:
                b = a + math.pi / 12
                pts.append((cx + r * 1.65 * math.cos(b), cy - r * 0.1 + r * 1.65 * math.sin(b)))
        pts += [(cx + r * 1.02, cy + r * 0.1), (cx + r * 0.7, cy - r * 0.35), (cx + r * 0.35, cy - r * 0.15),
                (cx + r * 0.1, cy - r * 0.45), (cx - r * 0.25, cy - r * 0.2), (cx - r * 0.55, cy - r * 0.45),
                (cx - r * 0.85, cy - r * 0.05), (cx - r * 1.02, cy + r * 0.1)]
        return k.poly(pts, colour, INK, sw)
    if style == "mohawk":  # shaved sides and a crest down the middle
        out = k.path(f"M{f(cx - r * 0.98)} {f(cy - r * 0.1)} Q{f(cx - r)} {f(cy - r * 1.05)} {f(cx)} {f(cy - r * 1.02)} "
                     f"Q{f(cx + r)} {f(cy - r * 1.05)} {f(cx + r * 0.98)} {f(cy - r * 0.1)} Q{f(cx)} {f(cy - r * 0.7)} "
                     f"{f(cx - r * 0.98)} {f(cy - r * 0.1)} Z", common.shade(colour, 0.3), INK, sw)
        crest = [(cx - r * 0.3, cy - r * 0.8), (cx - r * 0.5, cy - r * 1.5), (cx - r * 0.15, cy - r * 1.25),
                 (cx, cy - r * 1.8), (cx + r * 0.15, cy - r * 1.25), (cx + r * 0.5, cy - r * 1.5), (cx + r * 0.3, cy - r * 0.8)]
        return out + k.poly(crest, colour, INK, sw)
    if style == "cap":  # a cap in the outfit's accent, peak to the front
        acc = c["accent"] if c["accent"] not in (PALETTE["ink"],) else c["main"]
        return (k.path(f"M{f(cx - r * 0.95)} {f(cy + r * 0.2)} V{f(cy - r * 0.2)} H{f(cx + r * 0.95)} "
                       f"V{f(cy + r * 0.2)}", colour, INK, sw) +
                k.path(f"M{f(cx - r * 1.05)} {f(cy - r * 0.25)} Q{f(cx)} {f(cy - r * 1.6)} {f(cx + r * 1.05)} "
                       f"{f(cy - r * 0.25)} Z", c["main"], INK, sw) +
                k.path(f"M{f(cx - r * 1.0)} {f(cy - r * 0.28)} Q{f(cx)} {f(cy - r * 0.55)} {f(cx + r * 1.0)} "
                       f"{f(cy - r * 0.28)} Q{f(cx)} {f(cy + r * 0.05)} {f(cx - r * 1.0)} {f(cy - r * 0.28)} Z",
                       common.shade(c["main"], 0.3), INK, sw) +
                k.circle(cx, cy - r * 1.0, r * 0.1, acc, INK, sw * 0.7))
    if style == "owner":
        return k.path(f"M{f(cx - r * 1.02)} {f(cy + r * 0.1)} Q{f(cx - r * 1.1)} {f(cy - r * 1.15)} {f(cx)} "
                      f"{f(cy - r * 1.08)} Q{f(cx + r * 1.1)} {f(cy - r * 1.15)} {f(cx + r * 1.02)} {f(cy + r * 0.1)} "
                      f"Q{f(cx + r * 0.8)} {f(cy - r * 0.55)} {f(cx + r * 0.2)} {f(cy - r * 0.6)} "
                      f"Q{f(cx - r * 0.7)} {f(cy - r * 0.65)} {f(cx - r * 1.02)} {f(cy + r * 0.1)} Z",
                      colour, INK, sw) + shine
    # Bangs over a cap of hair: short, bob, long, ponytail, twintails and buns share it, parted their own way.
    part = {"short": 0.25, "bob": -0.15, "ponytail": 0.3, "buns": 0.0}.get(style, 0.0)
    px = cx + part * r
    out = k.path(f"M{f(cx - r * 1.06)} {f(cy + r * 0.25)} Q{f(cx - r * 1.2)} {f(cy - r * 1.25)} {f(cx)} "
                 f"{f(cy - r * 1.12)} Q{f(cx + r * 1.2)} {f(cy - r * 1.25)} {f(cx + r * 1.06)} {f(cy + r * 0.25)} "
                 f"Q{f(cx + r * 0.85)} {f(cy - r * 0.25)} {f(cx + r * 0.55)} {f(cy - r * 0.3)} "
                 f"Q{f(px + r * 0.2)} {f(cy - r * 0.1)} {f(px)} {f(cy - r * 0.62)} "
                 f"Q{f(px - r * 0.3)} {f(cy - r * 0.15)} {f(cx - r * 0.6)} {f(cy - r * 0.3)} "
                 f"Q{f(cx - r * 0.9)} {f(cy - r * 0.2)} {f(cx - r * 1.06)} {f(cy + r * 0.25)} Z", colour, INK, sw)
    if style == "buns":
        out += "".join(k.circle(cx + s * r * 0.62, cy - r * 1.02, r * 0.3, colour, INK, sw) for s in (-1, 1))
    return out + shine


def accessory(c, cx, cy, r):
    kind, acc, sw = c["accessory"], c["accent"], _sw(r)
    if kind == "headband":  # across the brow, its tails flying out on one side
        return (k.path(f"M{f(cx - r * 1.04)} {f(cy - r * 0.42)} Q{f(cx)} {f(cy - r * 0.78)} {f(cx + r * 1.04)} "
                       f"{f(cy - r * 0.42)}", stroke=INK, sw=r * 0.2 + 2 * sw) +
                k.path(f"M{f(cx - r * 1.04)} {f(cy - r * 0.42)} Q{f(cx)} {f(cy - r * 0.78)} {f(cx + r * 1.04)} "
                       f"{f(cy - r * 0.42)}", stroke=acc, sw=r * 0.2) +
                k.path(f"M{f(cx - r * 1.0)} {f(cy - r * 0.45)} l{f(-r * 0.55)} {f(r * 0.1)} l{f(r * 0.12)} "
                       f"{f(r * 0.28)} Z", acc, INK, sw))
    if kind == "headphones":
        return (k.path(f"M{f(cx - r * 1.02)} {f(cy)} Q{f(cx - r * 1.1)} {f(cy - r * 1.22)} {f(cx)} {f(cy - r * 1.2)} "
                       f"Q{f(cx + r * 1.1)} {f(cy - r * 1.22)} {f(cx + r * 1.02)} {f(cy)}", stroke=INK, sw=r * 0.16 + 2 * sw) +
                k.path(f"M{f(cx - r * 1.02)} {f(cy)} Q{f(cx - r * 1.1)} {f(cy - r * 1.22)} {f(cx)} {f(cy - r * 1.2)} "
                       f"Q{f(cx + r * 1.1)} {f(cy - r * 1.22)} {f(cx + r * 1.02)} {f(cy)}", stroke=acc, sw=r * 0.16) +
                "".join(k.rrect(cx + s * r * 1.02 - r * 0.2, cy - r * 0.3, r * 0.4, r * 0.62, r * 0.16, acc, INK, sw)
                        for s in (-1, 1)))
    if kind == "goggles":  # pushed up on the forehead
        out = k.path(f"M{f(cx - r * 1.05)} {f(cy - r * 0.55)} H{f(cx + r * 1.05)}", stroke=INK, sw=r * 0.16 + 2 * sw)
        out += k.path(f"M{f(cx - r * 1.05)} {f(cy - r * 0.55)} H{f(cx + r * 1.05)}", stroke=common.shade(acc, 0.2),
                      sw=r * 0.16)
        for s in (-1, 1):
            out += k.ellipse(cx + s * r * 0.38, cy - r * 0.62, r * 0.32, r * 0.24, PALETTE["cool"], INK, sw)
            out += k.path(f"M{f(cx + s * r * 0.38 - r * 0.15)} {f(cy - r * 0.68)} l{f(r * 0.14)} {f(-r * 0.06)}",
                          stroke=PALETTE["paper"], sw=sw)
        return out
    if kind == "glasses":
        out = "".join(k.circle(cx + s * r * 0.42, cy + r * 0.2, r * 0.27, "none", INK, sw * 0.9) for s in (-1, 1))
        return out + k.path(f"M{f(cx - r * 0.15)} {f(cy + r * 0.16)} H{f(cx + r * 0.15)}", stroke=INK, sw=sw * 0.9)
    return ""


def eye(x, y, r, iris, expression, side, skin, sw):
    """One eye; side is -1 for the left eye as we look at the face, 1 for the right."""
    if expression == "Happy":
        return k.path(f"M{f(x - r)} {f(y + r * 0.2)} Q{f(x)} {f(y - r * 1.1)} {f(x + r)} {f(y + r * 0.2)}",
                      stroke=INK, sw=sw * 1.3)
    h = r * (1.25 if expression == "Surprised" else 0.8 if expression == "Angry" else 1.1)
    out = k.ellipse(x, y, r * 0.8, h, PALETTE["paper"], INK, sw)
    pr = r * (0.35 if expression == "Surprised" else 0.6)
    py = y + (r * 0.15 if expression == "Sad" else 0)
    out += k.ellipse(x, py + h * 0.12, pr, min(h * 0.8, pr * 1.25), iris) + k.circle(x, py + h * 0.12, pr * 0.45, INK)
    out += k.circle(x - pr * 0.35, py - h * 0.2, pr * 0.32, PALETTE["paper"])
    if expression == "Angry":  # the upper lid comes down at a slant, lower towards the nose
        inner_y, outer_y = y - h * 0.05, y - h * 0.75
        ly, ry = (outer_y, inner_y) if side < 0 else (inner_y, outer_y)
        out += k.poly([(x - r, y - h * 1.3), (x + r, y - h * 1.3), (x + r, ry), (x - r, ly)], skin)
        out += k.path(f"M{f(x - r * 0.85)} {f(ly + (ry - ly) * 0.075)} L{f(x + r * 0.85)} {f(ry - (ry - ly) * 0.075)}",
                      stroke=INK, sw=sw * 1.2)
    if expression == "Sad":
        out += k.path(f"M{f(x + side * r * 0.5)} {f(y + h * 0.9)} q{f(side * r * 0.15)} {f(r * 0.6)} 0 {f(r * 0.8)}",
                      PALETTE["sky"], common.shade(PALETTE["sky"], 0.3), sw * 0.5)
    return out


def brow(x, y, r, colour, expression, side, sw):
    w = sw * 1.4
    # (x - r * side) is the brow's end nearer the nose: down when angry, up when sad.
    if expression == "Angry":
        d = f"M{f(x - r * side)} {f(y + r * 0.35)} L{f(x + r * side * 0.8)} {f(y - r * 0.3)}"
    elif expression == "Sad":
        d = f"M{f(x - r * side)} {f(y - r * 0.25)} L{f(x + r * side * 0.8)} {f(y + r * 0.3)}"
    elif expression == "Surprised":
        d = f"M{f(x - r)} {f(y - r * 0.2)} Q{f(x)} {f(y - r * 0.8)} {f(x + r)} {f(y - r * 0.2)}"
    else:
        d = f"M{f(x - r)} {f(y)} Q{f(x)} {f(y - r * 0.45)} {f(x + r)} {f(y)}"
    return k.path(d, stroke=common.shade(colour, 0.7), sw=w)


def mouth(x, y, r, expression, sw):
    inside = common.mix(PALETTE["rose"], INK, 0.3)
    if expression == "Happy":
        return (k.path(f"M{f(x - r * 0.38)} {f(y - r * 0.05)} Q{f(x)} {f(y + r * 0.05)} {f(x + r * 0.38)} "
                       f"{f(y - r * 0.05)} Q{f(x)} {f(y + r * 0.55)} {f(x - r * 0.38)} {f(y - r * 0.05)} Z",
                       inside, INK, sw) + k.ellipse(x, y + r * 0.2, r * 0.14, r * 0.08, PALETTE["rose"]))
    if expression == "Angry":
        return k.path(f"M{f(x - r * 0.3)} {f(y + r * 0.12)} Q{f(x)} {f(y - r * 0.14)} {f(x + r * 0.3)} {f(y + r * 0.12)}",
                      stroke=INK, sw=sw * 1.2)
    if expression == "Sad":
        return k.path(f"M{f(x - r * 0.22)} {f(y + r * 0.1)} Q{f(x)} {f(y - r * 0.06)} {f(x + r * 0.22)} {f(y + r * 0.1)}",
                      stroke=INK, sw=sw)
    if expression == "Surprised":
        return k.ellipse(x, y + r * 0.06, r * 0.14, r * 0.19, inside, INK, sw)
    return k.path(f"M{f(x - r * 0.24)} {f(y)} Q{f(x)} {f(y + r * 0.16)} {f(x + r * 0.24)} {f(y)}", stroke=INK, sw=sw)


MOUTH_DROP = 0.62  # the mouth's place below the head's centre, in head radii


def head(c, cx, cy, r, expression, with_mouth=True, with_back=True):
    """A head of radius r centred on (cx, cy), facing the viewer; the hair that falls behind the shoulders is left
    to the caller when with_back is off (it goes behind the body)."""
    sw = _sw(r)
    out = hair_back(c, cx, cy, r) if with_back else ""
    out += k.path(f"M{f(cx - r)} {f(cy - r * 0.2)} Q{f(cx - r)} {f(cy + r * 0.75)} {f(cx)} {f(cy + r * 0.98)} "
                  f"Q{f(cx + r)} {f(cy + r * 0.75)} {f(cx + r)} {f(cy - r * 0.2)} Q{f(cx + r)} {f(cy - r * 1.05)} "
                  f"{f(cx)} {f(cy - r * 1.05)} Q{f(cx - r)} {f(cy - r * 1.05)} {f(cx - r)} {f(cy - r * 0.2)} Z",
                  c["skin"], INK, sw)
    for s in (-1, 1):  # ears and cheeks
        out += k.ellipse(cx + s * r * 0.98, cy + r * 0.1, r * 0.14, r * 0.2, common.shade(c["skin"], 0.12), INK,
                         sw * 0.8)
        blush = 0.55 if expression in ("Happy", "Surprised") else 0.3
        out += k.ellipse(cx + s * r * 0.6, cy + r * 0.5, r * 0.17, r * 0.09, PALETTE["rose"],
                         extra=f' opacity="{f(blush)}"')
    out += hair_front(c, cx, cy, r)
    er = r * 0.2
    for s in (-1, 1):
        out += eye(cx + s * r * 0.42, cy + r * 0.2, er, c["eyes"], expression, s, c["skin"], sw)
        out += brow(cx + s * r * 0.42, cy - r * 0.1, er, c["hair_colour"], expression, s, sw)
    out += accessory(c, cx, cy, r) if c["accessory"] not in ("scarf", "none") else ""
    if c["hair"] == "owner":  # the owner's moustache
        out += k.path(f"M{f(cx - r * 0.35)} {f(cy + r * 0.62)} Q{f(cx)} {f(cy + r * 0.4)} {f(cx + r * 0.35)} "
                      f"{f(cy + r * 0.62)} Q{f(cx)} {f(cy + r * 0.52)} {f(cx - r * 0.35)} {f(cy + r * 0.62)} Z",
                      c["hair_colour"], INK, sw * 0.8)
    if with_mouth:
        out += mouth(cx, cy + r * (0.76 if c["hair"] == "owner" else MOUTH_DROP), r, expression, sw)
    return out


# ----------------------------------------------------------------------------------------------- bodies

def torso(c, cx, top, w, h, sw):
    """Shoulders and chest in the outfit, from the neck at (cx, top)."""
    main, dark, acc = c["main"], common.shade(c["main"], 0.3), c["accent"]
    out = k.rrect(cx - w * 0.09, top - w * 0.06, w * 0.18, w * 0.16, w * 0.04, common.shade(c["skin"], 0.15), INK, sw)
    if c["outfit"] == "hoodie":  # the hood lies behind the neck
        out = k.ellipse(cx, top + w * 0.05, w * 0.3, w * 0.1, dark, INK, sw) + out
    shoulders = (f"M{f(cx - w / 2)} {f(top + h)} Q{f(cx - w / 2)} {f(top + w * 0.08)} {f(cx - w * 0.22)} "
                 f"{f(top + w * 0.04)} H{f(cx + w * 0.22)} Q{f(cx + w / 2)} {f(top + w * 0.08)} {f(cx + w / 2)} "
                 f"{f(top + h)} Z")
    kind = c["outfit"]
    if kind in ("vest", "apron"):  # a shirt under it
        out += k.path(shoulders, PALETTE["paper"], INK, sw)
    else:
        out += k.path(shoulders, main, INK, sw)
    if kind == "jacket":
        out += k.path(f"M{f(cx - w * 0.22)} {f(top + w * 0.04)} L{f(cx)} {f(top + w * 0.2)} L{f(cx + w * 0.22)} "
                      f"{f(top + w * 0.04)}", dark, INK, sw)
        out += k.path(f"M{f(cx)} {f(top + w * 0.2)} V{f(top + h)}", stroke=INK, sw=w * 0.035 + 2 * sw)
        out += k.path(f"M{f(cx)} {f(top + w * 0.2)} V{f(top + h)}", stroke=acc, sw=w * 0.035)
    elif kind == "hoodie":
        out += k.path(f"M{f(cx - w * 0.22)} {f(top + w * 0.04)} Q{f(cx)} {f(top + w * 0.26)} {f(cx + w * 0.22)} "
                      f"{f(top + w * 0.04)}", dark, INK, sw)
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * w * 0.07)} {f(top + w * 0.2)} V{f(top + w * 0.36)}", stroke=acc, sw=sw * 1.4)
        out += k.rrect(cx - w * 0.18, top + h - w * 0.14, w * 0.36, w * 0.2, w * 0.04, common.shade(main, 0.12), INK, sw)
    elif kind == "dress":
        out += k.path(f"M{f(cx - w * 0.2)} {f(top + w * 0.04)} Q{f(cx)} {f(top + w * 0.22)} {f(cx + w * 0.2)} "
                      f"{f(top + w * 0.04)}", PALETTE["paper"], INK, sw)
        out += k.path(f"M{f(cx)} {f(top + w * 0.18)} l{f(-w * 0.09)} {f(-w * 0.05)} v{f(w * 0.1)} Z "
                      f"M{f(cx)} {f(top + w * 0.18)} l{f(w * 0.09)} {f(-w * 0.05)} v{f(w * 0.1)} Z", acc, INK, sw)
    elif kind == "vest":
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * w * 0.5)} {f(top + h)} Q{f(cx + s * w * 0.5)} {f(top + w * 0.08)} "
                          f"{f(cx + s * w * 0.22)} {f(top + w * 0.04)} L{f(cx + s * w * 0.08)} {f(top + h)} Z",
                          main, INK, sw)
            out += k.path(f"M{f(cx + s * w * 0.19)} {f(top + w * 0.06)} L{f(cx + s * w * 0.09)} {f(top + h)}",
                          stroke=acc, sw=sw * 1.5)
    elif kind == "tracksuit":
        out += k.path(f"M{f(cx - w * 0.14)} {f(top + w * 0.02)} L{f(cx)} {f(top + w * 0.14)} L{f(cx + w * 0.14)} "
                      f"{f(top + w * 0.02)}", dark, INK, sw)
        out += k.path(f"M{f(cx)} {f(top + w * 0.14)} V{f(top + h)}", stroke=INK, sw=sw * 1.4)
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * w * 0.3)} {f(top + w * 0.06)} Q{f(cx + s * w * 0.47)} {f(top + w * 0.16)} "
                          f"{f(cx + s * w * 0.47)} {f(top + h)}", stroke=acc, sw=w * 0.03)
    elif kind == "apron":
        out += k.path(f"M{f(cx - w * 0.5)} {f(top + h)} Q{f(cx - w * 0.5)} {f(top + w * 0.08)} {f(cx - w * 0.22)} "
                      f"{f(top + w * 0.04)} L{f(cx - w * 0.1)} {f(top + h)} Z", main, INK, sw)
        out += k.path(f"M{f(cx + w * 0.5)} {f(top + h)} Q{f(cx + w * 0.5)} {f(top + w * 0.08)} {f(cx + w * 0.22)} "
                      f"{f(top + w * 0.04)} L{f(cx + w * 0.1)} {f(top + h)} Z", main, INK, sw)
        out += k.rrect(cx - w * 0.28, top + w * 0.22, w * 0.56, h, w * 0.05, acc, INK, sw)
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * w * 0.26)} {f(top + w * 0.24)} L{f(cx + s * w * 0.18)} {f(top + w * 0.03)}",
                          stroke=INK, sw=sw * 1.5)
    if c["accessory"] == "scarf":
        out += k.path(f"M{f(cx - w * 0.24)} {f(top + w * 0.02)} Q{f(cx)} {f(top + w * 0.16)} {f(cx + w * 0.24)} "
                      f"{f(top + w * 0.02)} Q{f(cx)} {f(top - w * 0.06)} {f(cx - w * 0.24)} {f(top + w * 0.02)} Z",
                      acc, INK, sw)
        out += k.path(f"M{f(cx + w * 0.1)} {f(top + w * 0.08)} l{f(w * 0.06)} {f(w * 0.26)} l{f(w * 0.1)} "
                      f"{f(-w * 0.04)} l{f(-w * 0.06)} {f(-w * 0.22)} Z", acc, INK, sw)
    return out


def bust(chara, skin, expression, w, h, with_mouth=True):
    """A character from the chest up, facing the viewer, filling a w × h picture (story actors, talk portraits)."""
    c = look(chara, skin)
    r = min(w * 0.3, h * 0.2)
    cx, cy = w / 2, min(h * 0.38, r * 2.1)
    out = hair_back(c, cx, cy, r)
    out += torso(c, cx, cy + r * 0.9, w * 0.9, h - cy - r * 0.9 + 10, _sw(r))
    out += head(c, cx, cy, r, expression, with_mouth, with_back=False)
    return out
