"""The story's actors (Mina, Jun and Sora, the first three characters in their first palette, and the cafe's
owner), each in five expressions; the character cards of the selection screens; and the tutorial talk box's
portraits with the mouths laid over them while a line is spoken."""

import common
import _frontkit as k
import _figures as figures
from common import PALETTE
from _frontkit import INK, f
from ui import PANEL_RIM, SUN

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/_figures.py", "tools/content/art/ui.py",
           "tools/content/art/characters.py", "content/art/characters.json"]

ACTORS = {"Mina": 1, "Jun": 2, "Sora": 3, "Owner": figures.OWNER}
ACTOR_W, ACTOR_H = 520, 1080
ACTOR_DROP = 90  # the bust is drawn 90 below the picture's top, so the head sits a little under the screen's top


def actor(name, expression):
    who = ACTORS[name]
    body = k.group(figures.bust(who, 0, expression, ACTOR_W, ACTOR_H - ACTOR_DROP), f"translate(0 {ACTOR_DROP})")
    # The size and middle pivot of the actor templates' pictures: as tall as the screen, so the body runs down to
    # its bottom edge even while the dialogue box is hidden (a choice).
    return k.picture(f"Story/Actors/{name}_{expression}", ACTOR_W, ACTOR_H, body, sheet=f"Story/Actors/{name}",
                     snap=False)


def chara_card(chara):
    """A selection card: the character as on the stage, smiling, on its first palette's colours."""
    w, h = 300, 420
    p = figures.palette(chara, 0)
    d = k.linear("cc", [(0, p["light"]), (1, p["main"])])
    d += f'<clipPath id="cardc">{k.rrect(6, 6, w - 12, h - 14, 28, "#fff")}</clipPath>'
    inside = k.rrect(0, 0, w, h, 0, "url(#cc)")
    for x in range(-h, w, 56):  # soft diagonal stripes
        inside += k.poly([(x, h), (x + 26, h), (x + 26 + h, 0), (x + h, 0)], PALETTE["paper"], extra=' opacity="0.1"')
    inside += k.sparkle(48, 96, 16, PALETTE["paper"]) + k.sparkle(w - 44, 150, 11, PALETTE["paper"])
    inside += k.ellipse(w / 2, 372, 100, 18, INK, extra=' opacity="0.25"')
    inside += figures.standing(chara, 0, w / 2 - 8, 386, 290)
    body = k.rrect(6, 10, w - 12, h - 14, 28, PANEL_RIM)
    body += f'<g clip-path="url(#cardc)">{inside}</g>'
    body += k.rrect(6, 6, w - 12, h - 14, 28, "none", INK, 7)
    for i in range(chara):  # the character's number as small stars along the top
        body += k.star(w / 2 + (i - (chara - 1) / 2) * 26, 30, 10, SUN, stroke=INK, sw=3)
    return k.picture(f"UI/CharaCard_{chara}", w, h, body, d, sheet="UI/CharaCards", snap=False)


# The talk box's portrait is 160 × 160 with its mouth laid 50 below its centre; the faces are drawn without one.
# Every character has its own, in its first palette, under Portraits/Chara_<N>/ (the player's box picks the one the
# player runs with); the tutorial's guide, the cafe's owner, under Portraits/Guide/.
PORTRAIT = 160
PORTRAIT_FACES = {"Calm": "Normal", "Happy": "Happy", "Surprised": "Surprised"}
TALKERS = {f"Chara_{n}": n for n in range(1, 10)}
TALKERS["Guide"] = figures.OWNER


def cap(c, cx, cy, r):
    """A cap over short hair for a face this close: the crown and the peak, sitting above the eyes (the shared
    head's cap brings the hair down to the eyes' middle, which at portrait size reads as a mask)."""
    sw = 5
    acc = c["accent"] if c["accent"] != INK else c["main"]
    return (k.path(f"M{f(cx - r * 1.05)} {f(cy - r * 0.35)} Q{f(cx)} {f(cy - r * 1.65)} {f(cx + r * 1.05)} "
                   f"{f(cy - r * 0.35)} Z", c["main"], INK, sw) +
            k.path(f"M{f(cx - r * 1.0)} {f(cy - r * 0.38)} Q{f(cx)} {f(cy - r * 0.62)} {f(cx + r * 1.0)} "
                   f"{f(cy - r * 0.38)} Q{f(cx)} {f(cy - r * 0.1)} {f(cx - r * 1.0)} {f(cy - r * 0.38)} Z",
                   common.shade(c["main"], 0.3), INK, sw) +
            k.circle(cx, cy - r * 1.05, r * 0.1, acc, INK, sw * 0.7))


def portrait(folder, name):
    s = PORTRAIT
    who = TALKERS[folder]
    c = figures.look(who, 0)
    d = f'<clipPath id="pc">{k.rrect(4, 4, s - 8, s - 8, 26, "#fff")}</clipPath>'
    face = k.rrect(0, 0, s, s, 0, figures.palette(who, 0)["light"])
    # Head radius 64 with its mouth's place 50 below the picture's middle, where the talk box lays the mouth.
    r = 64
    cy = 80 + 50 - r * figures.MOUTH_DROP
    face += figures.hair_back(c, 80, cy, r)
    face += figures.torso(c, 80, cy + r * 0.9, 150, 60, 5)
    # The guide's box lays no mouth over its portrait, so the guide's face keeps its own.
    capped = c["hair"] == "cap"
    look = dict(c, hair="short") if capped else c
    face += figures.head(look, 80, cy, r, PORTRAIT_FACES[name], with_mouth=folder == "Guide", with_back=False)
    if capped:
        face += cap(c, 80, cy, r)
    body = f'<g clip-path="url(#pc)">{face}</g>' + k.rrect(4, 4, s - 8, s - 8, 26, "none", INK, 6)
    return k.picture(f"Portraits/{folder}/{name}", s, s, body, d, sheet="Portraits/Talk", snap=False)


# Mouth shapes by the sound they make, at the sizes the talk box lays them out.
MOUTHS = {
    "Mu": (40, 10), "Hi": (44, 13), "No": (48, 16), "Ae": (52, 19), "Lak": (56, 22), "Tuk": (60, 25),
    "Huk": (64, 28), "Chu": (68, 31), "Chutwo": (72, 34),
}


def mouth_shape(name, w, h):
    sw = 3
    inner = common.mix(PALETTE["rose"], INK, 0.45)
    if name == "Mu":  # closed lips
        return k.path(f"M{sw} {h / 2} Q{w / 2} {h - sw} {w - sw} {h / 2}", stroke=INK, sw=sw * 1.3)
    if name == "Hi":  # wide and thin, teeth showing
        return (k.rrect(sw, sw, w - 2 * sw, h - 2 * sw, h / 2 - sw, inner, INK, sw) +
                k.rrect(sw * 2.5, sw * 1.6, w - 5 * sw, (h - 2 * sw) * 0.4, 2, PALETTE["paper"]))
    if name in ("Chu", "Chutwo"):  # rounded and pursed
        rx, ry = w * (0.22 if name == "Chu" else 0.28), h * 0.42
        return k.ellipse(w / 2, h / 2, rx, ry, inner, INK, sw) + k.ellipse(w / 2, h / 2 + ry * 0.35, rx * 0.5,
                                                                          ry * 0.35, PALETTE["rose"])
    if name == "No":  # a small round o
        return k.ellipse(w / 2, h / 2, w * 0.2, h / 2 - sw, inner, INK, sw)
    # Ae, Lak, Tuk, Huk: open mouths, wider and deeper in turn, with the tongue.
    d = (f"M{sw} {sw + 1} Q{w / 2} {sw * 2.5} {w - sw} {sw + 1} Q{w - sw} {h - sw} {w / 2} {h - sw} "
         f"Q{sw} {h - sw} {sw} {sw + 1} Z")
    out = k.path(d, inner, INK, sw)
    out += k.ellipse(w / 2, h - sw - h * 0.18, w * 0.22, h * 0.16, PALETTE["rose"])
    if name in ("Tuk", "Huk"):
        out += k.rrect(w * 0.25, sw * 1.4, w * 0.5, h * 0.16, 2, PALETTE["paper"])
    return out


# The talk box lays every mouth into the same 60 × 30 rectangle; each is drawn there at its own size (scaled so the
# widest fits), centred, so none is stretched.
MOUTH_BOX = (60, 30)


def mouth(name):
    w, h = MOUTHS[name]
    bw, bh = MOUTH_BOX
    scale = min(bw / max(m[0] for m in MOUTHS.values()), bh / max(m[1] for m in MOUTHS.values()))
    body = k.group(mouth_shape(name, w, h), f"translate({f((bw - w * scale) / 2)} {f((bh - h * scale) / 2)}) "
                                            f"scale({f(scale)})")
    return k.picture(f"Portraits/Mouth_{name}", bw, bh, body, sheet="Portraits/Talk")


def build(out):
    k.emit(out, sprites())


def sprites():
    out = [actor(n, e) for n in ACTORS for e in figures.EXPRESSIONS]
    out += [chara_card(c) for c in range(1, 10)]
    out += [portrait(who, n) for who in TALKERS for n in PORTRAIT_FACES] + [mouth(n) for n in MOUTHS]
    return out
