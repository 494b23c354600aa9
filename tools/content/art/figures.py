"""People for the front end, the shop and the story: a character's colours in one of its palettes, the character
standing (cards, previews) and a bust with a face in one of five expressions (story actors, selection cards,
the tutorial's talk portraits). The cast beyond the nine characters (the cafe's owner) is described here."""

import math

import frontkit as k
from frontkit import INK, f

# The nine characters: hair style, skin, eyes, and per palette (A to E) the outfit's main colour; the main colours
# are the stage templates' palette colours, so a skin looks the same in the shop and on the stage.
CAST = {
    1: dict(name="Mina", hair="ponytail", skin="#ffd9bf", eyes="#5a3a2a", hair_colour="#5a3424",
            palettes=["#f09030", "#f0c040", "#e06090", "#60c0f0", "#90e070"]),
    2: dict(name="Jun", hair="spiky", skin="#f5cfae", eyes="#2a3a5a", hair_colour="#2a2440",
            palettes=["#40a0f0", "#4060e0", "#a070f0", "#40e0c0", "#f0f0f0"]),
    3: dict(name="Sora", hair="bob", skin="#ffe0c8", eyes="#3a6a3a", hair_colour="#e8c070",
            palettes=["#50d070", "#30a050", "#d0e040", "#f07050", "#c090f0"]),
    4: dict(name="Chara4", hair="short", skin="#e8b894", eyes="#6a2a2a", hair_colour="#a02828",
            palettes=["#e04040", "#a02828", "#f08080", "#402020", "#f0a060"]),
    5: dict(name="Chara5", hair="twin", skin="#ffe4cc", eyes="#8a6a10", hair_colour="#f0d070",
            palettes=["#f0e060", "#c0a020", "#fff0a0", "#806010", "#60a0f0"]),
    6: dict(name="Chara6", hair="long", skin="#f0c8a8", eyes="#205050", hair_colour="#207070",
            palettes=["#40c0c0", "#208080", "#a0f0f0", "#104040", "#f060c0"]),
    7: dict(name="Chara7", hair="cap", skin="#d8a47c", eyes="#402060", hair_colour="#3a2050",
            palettes=["#9060d0", "#603090", "#d0b0f0", "#302050", "#f0d040"]),
    8: dict(name="Chara8", hair="spiky", skin="#ffd0b0", eyes="#603010", hair_colour="#c05010",
            palettes=["#f08040", "#c05010", "#ffc090", "#603010", "#40a0a0"]),
    9: dict(name="Chara9", hair="long", skin="#f8e0d0", eyes="#303030", hair_colour="#e8e8f0",
            palettes=["#c0c0c0", "#808080", "#ffffff", "#303030", "#e04080"]),
}

OWNER = dict(name="Owner", hair="owner", skin="#eec4a0", eyes="#3a2a20", hair_colour="#8a8a96",
             palettes=["#6a4a3a"])

EXPRESSIONS = ["Normal", "Happy", "Angry", "Sad", "Surprised"]


def mix(a, b, t):
    """Colour a moved towards b by t (0 to 1)."""
    pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))


def palette(chara, skin):
    """The colours a card or a preview of this skin is drawn in."""
    c = CAST[chara] if isinstance(chara, int) else chara
    main = c["palettes"][skin]
    return dict(main=main, light=mix(main, "#ffffff", 0.55), dark=mix(main, "#000000", 0.35),
                accent=mix(main, INK, 0.55), hair=c["hair_colour"], skin=c["skin"], eyes=c["eyes"])


# ----------------------------------------------------------------------------------------------- the head

def hair_back(style, cx, cy, r, colour):
    if style == "long":
        return k.path(f"M{f(cx - r * 1.05)} {f(cy)} Q{f(cx - r * 1.2)} {f(cy + r * 2.2)} {f(cx - r * 0.4)} "
                      f"{f(cy + r * 2.1)} H{f(cx + r * 0.4)} Q{f(cx + r * 1.2)} {f(cy + r * 2.2)} {f(cx + r * 1.05)} "
                      f"{f(cy)} Z", colour, INK, r * 0.05)
    if style == "bob":
        return k.path(f"M{f(cx - r * 1.1)} {f(cy)} Q{f(cx - r * 1.2)} {f(cy + r * 1.1)} {f(cx - r * 0.7)} "
                      f"{f(cy + r * 1.05)} H{f(cx + r * 0.7)} Q{f(cx + r * 1.2)} {f(cy + r * 1.1)} {f(cx + r * 1.1)} "
                      f"{f(cy)} Z", colour, INK, r * 0.05)
    if style == "ponytail":
        return k.path(f"M{f(cx + r * 0.6)} {f(cy - r * 0.8)} Q{f(cx + r * 1.9)} {f(cy - r * 0.9)} "
                      f"{f(cx + r * 1.6)} {f(cy + r * 0.9)} Q{f(cx + r * 1.3)} {f(cy)} {f(cx + r * 0.7)} {f(cy - r * 0.2)} Z",
                      colour, INK, r * 0.05)
    if style == "twin":
        out = ""
        for s in (-1, 1):
            out += k.path(f"M{f(cx + s * r * 0.8)} {f(cy - r * 0.5)} Q{f(cx + s * r * 1.8)} {f(cy - r * 0.3)} "
                          f"{f(cx + s * r * 1.5)} {f(cy + r * 1.3)} Q{f(cx + s * r * 1.1)} {f(cy + r * 0.4)} "
                          f"{f(cx + s * r * 0.85)} {f(cy + r * 0.1)} Z", colour, INK, r * 0.05)
            out += k.circle(cx + s * r * 0.95, cy - r * 0.55, r * 0.14, "#ff6f61", INK, r * 0.04)
        return out
    return ""


def hair_front(style, cx, cy, r, colour):
    sw = r * 0.05
    if style == "spiky":
        pts = [(cx - r * 1.08, cy + r * 0.1)]
        for i in range(7):  # valleys on the crown, a spike between each two
            a = math.pi + i * math.pi / 6
            pts.append((cx + r * 1.0 * math.cos(a), cy - r * 0.05 + r * 1.0 * math.sin(a)))
            if i < 6:
                b = a + math.pi / 12
                pts.append((cx + r * 1.45 * math.cos(b), cy - r * 0.1 + r * 1.45 * math.sin(b)))
        pts.append((cx + r * 1.08, cy + r * 0.1))
        pts += [(cx + r * 0.7, cy - r * 0.35), (cx + r * 0.35, cy - r * 0.15), (cx + r * 0.1, cy - r * 0.45),
                (cx - r * 0.25, cy - r * 0.2), (cx - r * 0.55, cy - r * 0.45), (cx - r * 0.85, cy - r * 0.05)]
        return k.poly(pts, colour, INK, sw)
    if style == "cap":
        return (k.path(f"M{f(cx - r * 1.05)} {f(cy - r * 0.2)} Q{f(cx)} {f(cy - r * 1.6)} {f(cx + r * 1.05)} "
                       f"{f(cy - r * 0.2)} Z", "#3a3270", INK, sw) +
                k.path(f"M{f(cx - r * 1.1)} {f(cy - r * 0.22)} Q{f(cx - r * 1.6)} {f(cy - r * 0.1)} {f(cx - r * 1.5)} "
                       f"{f(cy + r * 0.02)} H{f(cx + r * 0.2)} Z", "#2a2450", INK, sw) +
                k.star(cx + r * 0.25, cy - r * 0.62, r * 0.2, "#ffc94a", stroke=INK, sw=sw * 0.7) +
                k.path(f"M{f(cx + r * 0.6)} {f(cy - r * 0.2)} Q{f(cx + r * 0.9)} {f(cy + r * 0.2)} {f(cx + r * 1.0)} "
                       f"{f(cy + r * 0.5)}", colour, INK, sw))
    if style == "owner":
        return k.path(f"M{f(cx - r * 1.02)} {f(cy + r * 0.1)} Q{f(cx - r * 1.1)} {f(cy - r * 1.15)} {f(cx)} "
                      f"{f(cy - r * 1.08)} Q{f(cx + r * 1.1)} {f(cy - r * 1.15)} {f(cx + r * 1.02)} {f(cy + r * 0.1)} "
                      f"Q{f(cx + r * 0.8)} {f(cy - r * 0.55)} {f(cx + r * 0.2)} {f(cy - r * 0.6)} "
                      f"Q{f(cx - r * 0.7)} {f(cy - r * 0.65)} {f(cx - r * 1.02)} {f(cy + r * 0.1)} Z",
                      colour, INK, sw)
    # Bangs over a cap of hair: the common base of the other styles.
    part = {"short": 0.2, "bob": -0.15, "long": 0.0, "ponytail": 0.3, "twin": 0.0}.get(style, 0.0)
    px = cx + part * r
    return k.path(f"M{f(cx - r * 1.06)} {f(cy + r * 0.25)} Q{f(cx - r * 1.2)} {f(cy - r * 1.25)} {f(cx)} "
                  f"{f(cy - r * 1.12)} Q{f(cx + r * 1.2)} {f(cy - r * 1.25)} {f(cx + r * 1.06)} {f(cy + r * 0.25)} "
                  f"Q{f(cx + r * 0.85)} {f(cy - r * 0.25)} {f(cx + r * 0.55)} {f(cy - r * 0.3)} "
                  f"Q{f(px + r * 0.2)} {f(cy - r * 0.1)} {f(px)} {f(cy - r * 0.62)} "
                  f"Q{f(px - r * 0.3)} {f(cy - r * 0.15)} {f(cx - r * 0.6)} {f(cy - r * 0.3)} "
                  f"Q{f(cx - r * 0.9)} {f(cy - r * 0.2)} {f(cx - r * 1.06)} {f(cy + r * 0.25)} Z", colour, INK, sw)


def eye(x, y, r, iris, expression, side, skin):
    """One eye; side is -1 for the left eye as we look at the face, 1 for the right."""
    sw = r * 0.22
    if expression == "Happy":
        return k.path(f"M{f(x - r)} {f(y + r * 0.2)} Q{f(x)} {f(y - r * 1.1)} {f(x + r)} {f(y + r * 0.2)}",
                      stroke=INK, sw=sw * 1.3)
    h = r * (1.25 if expression == "Surprised" else 0.8 if expression == "Angry" else 1.1)
    out = k.ellipse(x, y, r * 0.8, h, "#ffffff", INK, sw)
    pr = r * (0.35 if expression == "Surprised" else 0.6)
    py = y + (r * 0.15 if expression == "Sad" else 0)
    out += k.ellipse(x, py + h * 0.12, pr, min(h * 0.8, pr * 1.25), iris) + k.circle(x, py + h * 0.12, pr * 0.45, INK)
    out += k.circle(x - pr * 0.35, py - h * 0.2, pr * 0.32, "#ffffff")
    if expression == "Angry":  # the upper lid comes down at a slant, lower towards the nose
        inner_y, outer_y = y - h * 0.05, y - h * 0.75
        ly, ry = (outer_y, inner_y) if side < 0 else (inner_y, outer_y)
        out += k.poly([(x - r, y - h * 1.3), (x + r, y - h * 1.3), (x + r, ry), (x - r, ly)], skin)
        out += k.path(f"M{f(x - r * 0.85)} {f(ly + (ry - ly) * 0.075)} L{f(x + r * 0.85)} {f(ry - (ry - ly) * 0.075)}",
                      stroke=INK, sw=sw * 1.2)
    if expression == "Sad":
        out += k.path(f"M{f(x + side * r * 0.5)} {f(y + h * 0.9)} q{f(side * r * 0.15)} {f(r * 0.6)} 0 {f(r * 0.8)}",
                      "#9fd8ff", "#5aa0d8", sw * 0.5)
    return out


def brow(x, y, r, colour, expression, side):
    sw = r * 0.3
    if expression == "Angry":
        d = f"M{f(x - r * side)} {f(y - r * 0.3)} L{f(x + r * side * 0.8)} {f(y + r * 0.35)}"
    elif expression == "Sad":
        d = f"M{f(x - r * side)} {f(y + r * 0.3)} L{f(x + r * side * 0.8)} {f(y - r * 0.25)}"
    elif expression == "Surprised":
        d = f"M{f(x - r)} {f(y - r * 0.2)} Q{f(x)} {f(y - r * 0.8)} {f(x + r)} {f(y - r * 0.2)}"
    else:
        d = f"M{f(x - r)} {f(y)} Q{f(x)} {f(y - r * 0.45)} {f(x + r)} {f(y)}"
    return k.path(d, stroke=mix(colour, INK, 0.7), sw=sw)


def mouth(x, y, r, expression):
    sw = r * 0.09
    if expression == "Happy":
        return k.path(f"M{f(x - r * 0.38)} {f(y - r * 0.05)} Q{f(x)} {f(y + r * 0.05)} {f(x + r * 0.38)} {f(y - r * 0.05)}"
                      f" Q{f(x)} {f(y + r * 0.55)} {f(x - r * 0.38)} {f(y - r * 0.05)} Z", "#c0404a", INK, sw) + \
            k.ellipse(x, y + r * 0.2, r * 0.14, r * 0.08, "#ff8a8a")
    if expression == "Angry":
        return k.path(f"M{f(x - r * 0.3)} {f(y + r * 0.12)} Q{f(x)} {f(y - r * 0.14)} {f(x + r * 0.3)} {f(y + r * 0.12)}",
                      stroke=INK, sw=sw * 1.2)
    if expression == "Sad":
        return k.path(f"M{f(x - r * 0.22)} {f(y + r * 0.1)} Q{f(x)} {f(y - r * 0.06)} {f(x + r * 0.22)} {f(y + r * 0.1)}",
                      stroke=INK, sw=sw)
    if expression == "Surprised":
        return k.ellipse(x, y + r * 0.06, r * 0.14, r * 0.19, "#c0404a", INK, sw)
    return k.path(f"M{f(x - r * 0.24)} {f(y)} Q{f(x)} {f(y + r * 0.16)} {f(x + r * 0.24)} {f(y)}", stroke=INK, sw=sw)


def head(c, cx, cy, r, expression, with_mouth=True, with_back=True):
    """A head of radius r centred on (cx, cy) for the character description c; the hair that falls behind the
    shoulders is left to the caller when with_back is off (it goes behind the body)."""
    sw = r * 0.05
    out = hair_back(c["hair"], cx, cy, r, c["hair_colour"]) if with_back else ""
    out += k.path(f"M{f(cx - r)} {f(cy - r * 0.2)} Q{f(cx - r)} {f(cy + r * 0.75)} {f(cx)} {f(cy + r * 0.98)} "
                  f"Q{f(cx + r)} {f(cy + r * 0.75)} {f(cx + r)} {f(cy - r * 0.2)} Q{f(cx + r)} {f(cy - r * 1.05)} "
                  f"{f(cx)} {f(cy - r * 1.05)} Q{f(cx - r)} {f(cy - r * 1.05)} {f(cx - r)} {f(cy - r * 0.2)} Z",
                  c["skin"], INK, sw)
    for s in (-1, 1):  # ears and cheeks
        out += k.ellipse(cx + s * r * 0.98, cy + r * 0.1, r * 0.14, r * 0.2, c["skin"], INK, sw * 0.8)
        blush = 0.55 if expression in ("Happy", "Surprised") else 0.3
        out += k.ellipse(cx + s * r * 0.6, cy + r * 0.5, r * 0.17, r * 0.09, "#ff7a8a",
                         extra=f' opacity="{f(blush)}"')
    out += hair_front(c["hair"], cx, cy, r, c["hair_colour"])
    er = r * 0.2
    for s in (-1, 1):
        out += eye(cx + s * r * 0.42, cy + r * 0.2, er, c["eyes"], expression, s, c["skin"])
        out += brow(cx + s * r * 0.42, cy - r * 0.1, er, c["hair_colour"], expression, s)
    if c["hair"] == "owner":  # the owner's moustache and glasses
        out += k.path(f"M{f(cx - r * 0.35)} {f(cy + r * 0.62)} Q{f(cx)} {f(cy + r * 0.4)} {f(cx + r * 0.35)} "
                      f"{f(cy + r * 0.62)} Q{f(cx)} {f(cy + r * 0.52)} {f(cx - r * 0.35)} {f(cy + r * 0.62)} Z",
                      c["hair_colour"], INK, sw * 0.8)
        for s in (-1, 1):
            out += k.circle(cx + s * r * 0.42, cy + r * 0.2, er * 1.35, "none", INK, sw * 0.9)
        out += k.path(f"M{f(cx - r * 0.15)} {f(cy + r * 0.16)} H{f(cx + r * 0.15)}", stroke=INK, sw=sw * 0.9)
    if with_mouth:
        out += mouth(cx, cy + r * (0.76 if c["hair"] == "owner" else 0.62), r, expression)
    return out


# ----------------------------------------------------------------------------------------------- bodies

def torso(c, colours, cx, top, w, h):
    """Shoulders and chest in the outfit's colours, from the neck at (cx, top)."""
    sw = w * 0.02
    main, dark, light = colours
    out = k.rrect(cx - w * 0.09, top - w * 0.06, w * 0.18, w * 0.16, w * 0.04, c["skin"], INK, sw)
    out += k.path(f"M{f(cx - w / 2)} {f(top + h)} Q{f(cx - w / 2)} {f(top + w * 0.08)} {f(cx - w * 0.22)} {f(top + w * 0.04)}"
                  f" H{f(cx + w * 0.22)} Q{f(cx + w / 2)} {f(top + w * 0.08)} {f(cx + w / 2)} {f(top + h)} Z",
                  main, INK, sw)
    if c["hair"] == "owner":  # an apron over a shirt
        out += k.path(f"M{f(cx - w * 0.22)} {f(top + w * 0.04)} L{f(cx)} {f(top + w * 0.2)} L{f(cx + w * 0.22)} "
                      f"{f(top + w * 0.04)} Z", "#f4efe6", INK, sw)
        out += k.rrect(cx - w * 0.28, top + w * 0.22, w * 0.56, h, w * 0.05, "#2f4a44", INK, sw)
        out += k.path(f"M{f(cx - w * 0.28)} {f(top + w * 0.24)} L{f(cx - w * 0.2)} {f(top + w * 0.04)} "
                      f"M{f(cx + w * 0.28)} {f(top + w * 0.24)} L{f(cx + w * 0.2)} {f(top + w * 0.04)}",
                      stroke=INK, sw=sw * 1.5)
        return out
    # A hoodie-style collar and a stripe in the light colour.
    out += k.path(f"M{f(cx - w * 0.22)} {f(top + w * 0.04)} Q{f(cx)} {f(top + w * 0.26)} {f(cx + w * 0.22)} "
                  f"{f(top + w * 0.04)}", dark, INK, sw)
    out += k.path(f"M{f(cx - w * 0.45)} {f(top + h * 0.72)} H{f(cx + w * 0.45)}", stroke=light, sw=w * 0.06)
    out += k.path(f"M{f(cx - w * 0.06)} {f(top + w * 0.18)} V{f(top + w * 0.34)} M{f(cx + w * 0.06)} "
                  f"{f(top + w * 0.18)} V{f(top + w * 0.3)}", stroke=light, sw=sw * 1.2)
    return out


def bust(chara, skin, expression, w, h, with_mouth=True):
    """A character from the chest up filling a w × h picture (story actors, selection cards)."""
    c = CAST[chara] if isinstance(chara, int) else chara
    p = palette(c, skin)
    r = w * 0.3
    cx, cy = w / 2, h * 0.4
    out = hair_back(c["hair"], cx, cy, r, c["hair_colour"])
    out += torso(c, (p["main"], p["dark"], p["light"]), cx, cy + r * 0.9, w * 0.9, h - cy - r * 0.9 + 10)
    out += head(c, cx, cy, r, expression, with_mouth, with_back=False)
    return out


def standing(chara, skin, cx, feet, height):
    """The character standing, feet on (cx, feet), `height` tall: a big head on a small body, as on the stage."""
    c = CAST[chara] if isinstance(chara, int) else chara
    p = palette(c, skin)
    r = height * 0.2
    sw = r * 0.06
    hy = feet - height + r * 1.15
    body_top = hy + r * 0.95
    leg = height * 0.2
    out = hair_back(c["hair"], cx, hy, r, c["hair_colour"])
    for s in (-1, 1):  # legs and shoes
        out += k.rrect(cx + s * r * 0.3 - r * 0.13, feet - leg - 2, r * 0.26, leg, r * 0.1, p["dark"], INK, sw)
        out += k.ellipse(cx + s * r * 0.32, feet - r * 0.08, r * 0.24, r * 0.12, "#ffffff", INK, sw)
    for s in (-1, 1):  # arms
        out += k.path(f"M{f(cx + s * r * 0.45)} {f(body_top + r * 0.15)} Q{f(cx + s * r * 0.85)} {f(body_top + r * 0.5)} "
                      f"{f(cx + s * r * 0.75)} {f(body_top + r * 0.85)}", stroke=INK, sw=r * 0.28)
        out += k.path(f"M{f(cx + s * r * 0.45)} {f(body_top + r * 0.15)} Q{f(cx + s * r * 0.85)} {f(body_top + r * 0.5)} "
                      f"{f(cx + s * r * 0.75)} {f(body_top + r * 0.85)}", stroke=p["main"], sw=r * 0.17)
        out += k.circle(cx + s * r * 0.75, body_top + r * 0.9, r * 0.13, c["skin"], INK, sw)
    out += k.path(f"M{f(cx - r * 0.55)} {f(feet - leg)} Q{f(cx - r * 0.6)} {f(body_top)} {f(cx - r * 0.25)} {f(body_top)}"
                  f" H{f(cx + r * 0.25)} Q{f(cx + r * 0.6)} {f(body_top)} {f(cx + r * 0.55)} {f(feet - leg)} Z",
                  p["main"], INK, sw)
    out += k.path(f"M{f(cx - r * 0.5)} {f(feet - leg - r * 0.25)} H{f(cx + r * 0.5)}", stroke=p["light"], sw=r * 0.14)
    out += head(c, cx, hy, r, "Happy" if skin % 2 else "Normal", with_back=False)
    return out
