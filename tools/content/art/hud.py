"""The stage's interface pictures: the plates behind the score and the timer, the combo's tag, the life hearts, the
pause button and the three action buttons, the pause, game-over and result panels, the wide button, and the rank
letters S to F.

Canvas pictures are drawn at the size the stage's 1920 x 1080 canvas shows them, so at 1080 pixels they are drawn
one to one; the canvas scales them for other screens.
"""

import math

import common
from common import PALETTE, circle, ellipse, group, limb, path, poly, rect, num

INK = PALETTE["ink"]


def plate(w, h, fill=None, opacity=0.82, accent=None):
    """A rounded, slightly slanted plate with an ink rim and a light top edge."""
    f = fill or PALETTE["dusk"]
    sk = h * 0.25
    body = path(f"M{num(-w / 2 + sk + 8)},{num(-h / 2 + 4)} L{num(w / 2 - 6)},{num(-h / 2 + 4)} "
                f"Q{num(w / 2 - 2)},{num(-h / 2 + 4)} {num(w / 2 - 4)},{num(-h / 2 + 10)} "
                f"L{num(w / 2 - sk - 6)},{num(h / 2 - 8)} Q{num(w / 2 - sk - 8)},{num(h / 2 - 4)} "
                f"{num(w / 2 - sk - 14)},{num(h / 2 - 4)} L{num(-w / 2 + 6)},{num(h / 2 - 4)} "
                f"Q{num(-w / 2 + 2)},{num(h / 2 - 4)} {num(-w / 2 + 4)},{num(h / 2 - 10)} "
                f"L{num(-w / 2 + sk + 4)},{num(-h / 2 + 8)} Z", f, opacity=opacity)
    top = path(f"M{num(-w / 2 + sk + 14)},{num(-h / 2 + 12)} L{num(w / 2 - 14)},{num(-h / 2 + 12)}", width=4,
               color=common.light(f, 0.35), opacity=0.8)
    bar = rect(-w / 2 + sk, h / 2 - 16, w * 0.35, 6, accent, r=3, line=False) if accent else ""
    return body + top + bar


def combo_back(w, h):
    """A soft dark halo behind the combo's number, so a white number still reads over the day sky and its clouds."""
    d = (f'<defs><radialGradient id="cbk" cx="0.5" cy="0.5" r="0.5">'
         f'<stop offset="0" stop-color="{INK}" stop-opacity="0.34"/>'
         f'<stop offset="0.55" stop-color="{INK}" stop-opacity="0.2"/>'
         f'<stop offset="1" stop-color="{INK}" stop-opacity="0"/></radialGradient></defs>')
    # the digits sit below the middle of their line, and so does the halo
    return d + ellipse(0, h * 0.16, w * 0.36, h * 0.34, "url(#cbk)", line=False)


def clock_icon(x, y, r):
    return circle(x, y, r, PALETTE["paper"]) + path(f"M{num(x)},{num(y)} L{num(x)},{num(y - r * 0.6)} "
                                                  f"M{num(x)},{num(y)} L{num(x + r * 0.45)},{num(y + r * 0.2)}", width=4)


def heart(fill, outline_only=False):
    d = "M0,18 C-30,-2 -26,-24 -12,-24 C-4,-24 0,-16 0,-12 C0,-16 4,-24 12,-24 C26,-24 30,-2 0,18 Z"
    if outline_only:
        # a lost heart: a dark hollow with a light inner rim, so it still reads on the night city's sky
        return path(d, common.mix(PALETTE["slate"], PALETTE["ink"], 0.3), opacity=0.9) + \
            group(path(d, "none", width=3, color=PALETTE["stone"], opacity=0.8), scale=0.72)
    return path(d, fill) + path("M-14,-14 Q-10,-18 -6,-16", width=4, color=PALETTE["paper"], opacity=0.8)


def round_button(r, color, icon):
    """A thick round button: a shadow ring, the face with a lighter top, the rim and the action's icon."""
    body = circle(0, 8, r, common.shade(color, 0.45), line=False, opacity=0.9)
    body += circle(0, 0, r, color, width=6)
    body += path(f"M{num(-r * 0.72)},{num(-r * 0.3)} A{num(r * 0.8)},{num(r * 0.8)} 0 0 1 {num(r * 0.72)},{num(-r * 0.3)}",
                 width=8, color=common.light(color, 0.4), opacity=0.7)
    return body + icon


def icon_attack(s):
    """A fist with a burst: hit."""
    burst = poly([(s * 0.62 * math.cos(a) * (1 if k % 2 == 0 else 0.55), s * 0.62 * math.sin(a) * (1 if k % 2 == 0 else 0.55))
                  for k, a in enumerate(math.radians(-90 + i * 36) for i in range(10))], PALETTE["lemon"], width=5)
    fist = rect(-s * 0.36, -s * 0.3, s * 0.72, s * 0.6, PALETTE["paper"], r=s * 0.16, width=5) + \
        "".join(path(f"M{num(-s * 0.36 + s * 0.18 * i)},{num(-s * 0.3)} l0,{num(s * 0.22)}", width=4) for i in (1, 2, 3))
    return group(burst, s * 0.25, -s * 0.1) + fist


def icon_dodge(s):
    """An arrow ducking under a bar: dodge."""
    bar = rect(-s * 0.7, -s * 0.62, s * 1.4, s * 0.2, PALETTE["trap"], r=6, width=5)
    arrow = path(f"M{num(-s * 0.7)},{num(-s * 0.2)} Q{num(0)},{num(s * 0.7)} {num(s * 0.55)},{num(-s * 0.05)}", width=14,
                 color=PALETTE["ink"]) + \
        path(f"M{num(-s * 0.7)},{num(-s * 0.2)} Q{num(0)},{num(s * 0.7)} {num(s * 0.55)},{num(-s * 0.05)}", width=7,
             color=PALETTE["paper"]) + \
        poly([(s * 0.72, -s * 0.26), (s * 0.66, s * 0.12), (s * 0.36, -s * 0.06)], PALETTE["paper"], width=5)
    return bar + arrow


def icon_jump(s):
    """An arrow up over a block: jump."""
    block = rect(-s * 0.3, s * 0.25, s * 0.6, s * 0.4, PALETTE["wall"], r=5, width=5)
    arrow = poly([(0, -s * 0.75), (s * 0.42, -s * 0.2), (s * 0.16, -s * 0.2), (s * 0.16, s * 0.12), (-s * 0.16, s * 0.12),
                  (-s * 0.16, -s * 0.2), (-s * 0.42, -s * 0.2)], PALETTE["paper"], width=5)
    return block + arrow


def icon_pause(s):
    return rect(-s * 0.32, -s * 0.4, s * 0.22, s * 0.8, PALETTE["paper"], r=4, width=4) + \
        rect(s * 0.1, -s * 0.4, s * 0.22, s * 0.8, PALETTE["paper"], r=4, width=4)


def panel(w, h, title_band=None):
    """A big card: ink rim, paper-tinted face, a coloured band along the top."""
    face = common.mix(PALETTE["dusk"], PALETTE["night"], 0.3)
    out = rect(-w / 2 + 6, -h / 2 + 14, w - 12, h - 16, PALETTE["ink"], r=36, line=False, opacity=0.55)
    # opaque: the HUD under a card (the combo's big number) showed through a see-through face
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 12, face, r=32, width=6)
    if title_band:
        out += f'<clipPath id="band{w}"><rect x="{-w / 2 + 4}" y="{-h / 2 + 4}" width="{w - 8}" height="{h - 12}" rx="32"/></clipPath>'
        out += f'<g clip-path="url(#band{w})">' + rect(-w / 2, -h / 2, w, 110, title_band, line=False) + \
            "".join(poly([(x, -h / 2 + 110), (x + 40, -h / 2 + 110), (x + 90, -h / 2), (x + 50, -h / 2)],
                         common.light(title_band, 0.2), line=False, opacity=0.5) for x in range(int(-w / 2), int(w / 2), 120)) + \
            "</g>" + path(f"M{num(-w / 2 + 8)},{num(-h / 2 + 110)} L{num(w / 2 - 8)},{num(-h / 2 + 110)}", width=6)
        out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 12, "none", r=32, width=6)
    # a dotted rhythm line along the bottom
    out += "".join(circle(x, h / 2 - 34, 5 if (x // 40) % 4 else 8, PALETTE["violet"], line=False)
                   for x in range(int(-w / 2) + 80, int(w / 2) - 60, 40))
    return out


def wide_button(w, h, color):
    out = rect(-w / 2 + 4, -h / 2 + 12, w - 8, h - 14, common.shade(color, 0.5), r=h / 2 - 8, line=False)
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 16, color, r=h / 2 - 8, width=6)
    out += path(f"M{num(-w / 2 + 40)},{num(-h / 2 + 18)} L{num(w / 2 - 40)},{num(-h / 2 + 18)}", width=6,
                color=common.light(color, 0.4), opacity=0.7)
    return out


def record():
    """The result's record: a vinyl disk with grooves and a shine; the song's own label art sits in its middle."""
    out = circle(0, 0, 106, PALETTE["ink"], width=4)
    for r in (96, 84, 72, 60):
        out += circle(0, 0, r, "none", width=2).replace(f'stroke="{INK}"', f'stroke="{PALETTE["slate"]}"')
    out += path("M-70,-56 A90,90 0 0 1 40,-88", width=8, color=PALETTE["stone"], opacity=0.5)
    out += path("M62,60 A90,90 0 0 1 -20,94", width=6, color=PALETTE["stone"], opacity=0.35)
    return out + circle(0, 0, 54, PALETTE["gold"], width=4)


def game_over_art():
    """A record cracked in two, the music stopped: the picture in the game-over card."""
    def half(sign):
        d = (f"M0,-104 A104,104 0 0 {0 if sign < 0 else 1} 0,104 L{8 * sign},60 L{-6 * sign},20 L{10 * sign},-20 "
             f"L{-4 * sign},-64 Z")
        grooves = "".join(path(f"M0,{-r} A{r},{r} 0 0 {0 if sign < 0 else 1} 0,{r}", width=2, color=PALETTE["slate"])
                          for r in (90, 76, 62))
        label = path(f"M0,-44 A44,44 0 0 {0 if sign < 0 else 1} 0,44 Z", PALETTE["rose"], width=4)
        return path(d, PALETTE["ink"], width=5) + grooves + label
    notes = "".join(group(path("M0,0 L0,-34 L18,-28", width=5) + ellipse(-7, 0, 9, 7, PALETTE["lemon"], width=4), x, y,
                          rotate=a) for x, y, a in ((-150, -30, -20), (160, 10, 25), (120, -90, 10)))
    return group(half(-1), -16, 0, rotate=-8) + group(half(1), 16, 6, rotate=10) + notes


def talk_box(w, h):
    """The tutorial's talk box: a dark speech card with a light rim and a tail towards the speaker below."""
    face = common.mix(PALETTE["dusk"], PALETTE["night"], 0.2)
    out = rect(-w / 2 + 6, -h / 2 + 12, w - 12, h - 22, PALETTE["ink"], r=28, line=False, opacity=0.5)
    out += poly([(-w / 2 + 120, h / 2 - 14), (-w / 2 + 96, h / 2 - 2), (-w / 2 + 170, h / 2 - 14)], face, width=5)
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 20, face, r=26, width=5, opacity=0.95)
    out += rect(-w / 2 + 14, -h / 2 + 14, w - 28, h - 40, "none", r=18, width=3).replace(
        f'stroke="{INK}"', f'stroke="{PALETTE["violet"]}"')
    return out


RANKS = {"S": PALETTE["gold"], "A": PALETTE["rose"], "B": PALETTE["sky"], "C": PALETTE["mint"], "D": PALETTE["amber"],
         "E": PALETTE["stone"], "F": PALETTE["steel"]}


def rank(letter):
    c = RANKS[letter]
    size = 170
    w = common.lettering_width(letter, size)
    ring = circle(0, 0, 124, common.shade(c, 0.55), width=7, opacity=0.9)
    ring += circle(0, 0, 106, "none", width=4).replace(f'stroke="{INK}"', f'stroke="{common.light(c, 0.3)}"')
    rays = "" if letter not in "SA" else "".join(
        group(poly([(-9, -128), (9, -128), (0, -160)], c, width=3), rotate=a) for a in range(0, 360, 30))
    return rays + ring + common.lettering(letter, -w / 2, -size / 2, size, c, stroke_w=34)


def build(out):
    sheet = out.sheet("Sprites/HUD/Hud", pixels_per_unit=100)
    sheet.add("Sprites/HUD/ScorePlate", plate(480, 150, accent=PALETTE["cool"]), (480, 150), (0.5, 0.5))
    sheet.add("Sprites/HUD/TimerPlate", plate(300, 100) + clock_icon(-104, 0, 22), (300, 100), (0.5, 0.5))
    w = common.lettering_width("COMBO", 40)
    sheet.add("Sprites/HUD/ComboTag", common.lettering("COMBO", -w / 2, -20, 40, PALETTE["lemon"], stroke_w=9),
              (260, 80), (0.5, 0.5))
    sheet.add("Sprites/HUD/ComboBack", combo_back(300, 120), (300, 120), (0.5, 0.5))
    sheet.add("Sprites/HUD/Heart", heart(PALETTE["enemy"]), (64, 60), (0.5, 0.5))
    sheet.add("Sprites/HUD/HeartEmpty", heart(None, outline_only=True), (64, 60), (0.5, 0.5))
    sheet.add("Sprites/HUD/Pause", round_button(50, PALETTE["violet"], icon_pause(60)), (120, 124), (0.5, 0.5))
    sheet.add("Sprites/HUD/Attack", round_button(108, PALETTE["good"], icon_attack(110)), (240, 244), (0.5, 0.5))
    sheet.add("Sprites/HUD/Dodge", round_button(108, PALETTE["enemy"], icon_dodge(110)), (240, 244), (0.5, 0.5))
    sheet.add("Sprites/HUD/Jump", round_button(108, PALETTE["azure"], icon_jump(110)), (240, 244), (0.5, 0.5))
    sheet.add("Sprites/HUD/Button", wide_button(400, 120, PALETTE["teal"]), (400, 120), (0.5, 0.5))
    sheet.add("Sprites/HUD/Record", record(), (220, 220), (0.5, 0.5))
    sheet.add("Sprites/HUD/GameOverArt", game_over_art(), (420, 260), (0.5, 0.5))
    sheet.add("Sprites/HUD/TalkBox", talk_box(960, 220), (960, 220), (0.5, 0.5))
    for letter in RANKS:
        sheet.add(f"Sprites/HUD/Rank_{letter}", rank(letter), (340, 340), (0.5, 0.5))
    sheet.build()
    # the big panels are pictures of their own
    out.picture("Sprites/HUD/Panel", panel(1000, 600, PALETTE["violet"]), (1000, 600), (0.5, 0.5))
    out.picture("Sprites/HUD/PanelTall", panel(1000, 760, PALETTE["violet"]), (1000, 760), (0.5, 0.5))
    out.picture("Sprites/HUD/ResultPanel", panel(1700, 960, PALETTE["teal"]), (1700, 960), (0.5, 0.5))
