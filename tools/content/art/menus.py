"""The menus' own pictures beside the shared front-end ones of ui.py: the title's backdrop with three of the cast
running on it, the options' studio backdrop, tabs, icons, choice chips and key caps, the song selection's
record-shop backdrop, song card and level badges, the drop-down's open list, the screens' heading ribbon, the logo's
night, the title's prompt plate, the hub's tip plate and the first choice's frame round the chosen card.

Drawn like ui.py (each at its size on the 1920 × 1080 canvas, borders for the ones that stretch), from its colours
and helpers, in a group of its own so the groups built on ui.py keep their outputs."""

import math

import _frontkit as k
import characters
from _frontkit import INK, f
from common import PALETTE as P, light, shade
from ui import (CORAL, CORAL_LIP, CREAM, DUSK, NIGHT, PANEL_HI, PINK, SKY, SUN, SUN_LIP, TEAL, TEAL_LIP, WOOD, Lcg,
                beat_road, skyline, sprite, stars)

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/ui.py", "tools/content/art/characters.py",
           "content/art/characters.json"]


def sky(w, h, stops, id_="sky"):
    return k.linear(id_, stops), k.rrect(0, 0, w, h, 0, f"url(#{id_})")


def song_card():
    """A song's page: a dark plate inside a gold frame with a star at each corner, so the title reads over the
    busy shop wall behind."""
    w = h = 256
    body = k.rrect(8, 8, w - 16, h - 16, 36, DUSK)
    body += k.rrect(4, 4, w - 8, h - 8, 40, "none", INK, 14) + k.rrect(4, 4, w - 8, h - 8, 40, "none", SUN, 7)
    body += k.rrect(20, 20, w - 40, h - 40, 26, "none", CREAM, 3, extra=' opacity="0.6"')
    for cx, cy in ((28, 28), (w - 28, 28), (28, h - 28), (w - 28, h - 28)):
        body += k.star(cx, cy, 20, CORAL, stroke=INK, sw=4)
    return sprite("UI/SongCard", w, h, body, border=[72, 72, 72, 72])


# Where the title's runners stand, in the backdrop's pixels: the three feet, their height and the road under them.
# The backdrop covers the screen, so a 4:3 screen shows only x 240 to 1680 of it and a 2340 × 1080 phone only
# y 97 to 983; the runners stay inside both. The canvas keeps its whole layout on every screen, drawn smaller at
# 4:3 and on the phone, so the title's words and plates near its middle stay above the runners' heads.
RUNNERS = ((2, 755, 0.5), (3, 960, 0.75), (1, 1165, 0.25))
RUNNER_FEET = 945
RUNNER_SCALE = 1.45
ROAD_TOP = 860


def title_back():
    """The title: a sunset city, a striped sun behind it and three of the cast running the beat road in front."""
    w, h = 1920, 1080
    rng = Lcg(1)
    d, body = sky(w, h, [(0, DUSK), (0.45, P["plum"]), (0.72, P["coral"]), (1, P["amber"])])
    body += stars(w, 500, rng, 90)
    d += k.linear("sun", [(0, P["lemon"]), (1, P["coral"])])
    body += k.circle(960, 660, 330, "url(#sun)")
    for i, y in enumerate(range(680, 1000, 44)):
        body += k.rrect(600, y, 720, 10 + i * 3, 0, P["coral"])
    body += skyline(w, ROAD_TOP - 40, Lcg(7), shade(P["plum"], 0.45), P["plum"], lit=0.25, tallest=380)
    body += skyline(w, ROAD_TOP, Lcg(11), DUSK, None, lit=0.3, tallest=300)
    body += beat_road(w, ROAD_TOP, h - ROAD_TOP, NIGHT, PINK)
    runners = "".join(k.group(characters.draw_character(f"Chara_{c}", "A", "run", phase),
                              f"translate({x} {RUNNER_FEET}) scale({RUNNER_SCALE})")
                      for c, x, phase in RUNNERS)
    return sprite("UI/TitleBack", w, h, body, d, exact=True, over=runners)


def studio_back():
    """The options' backdrop: a small recording studio at night, foam on the walls, speakers, the desk in front."""
    w, h = 1920, 1080
    d, body = sky(w, h, [(0, NIGHT), (0.55, DUSK), (1, shade(P["violet"], 0.2))])
    # Acoustic foam: rows of soft tiles, a little lighter than the wall, each with a dark wedge.
    for row, y in enumerate(range(40, 760, 120)):
        for col, x in enumerate(range(-60 + (row % 2) * 60, w, 120)):
            tone = DUSK if (row + col) % 3 else shade(P["violet"], 0.35)
            body += k.rrect(x + 6, y + 6, 108, 108, 18, tone, INK, 3, extra=' stroke-opacity="0.6"')
            body += k.poly([(x + 20, y + 96), (x + 100, y + 96), (x + 100, y + 30)], INK, extra=' opacity="0.18"')
    # A lit window with the city far off, between the speakers.
    body += k.rrect(700, 120, 520, 300, 26, INK) + k.rrect(712, 130, 496, 278, 20, shade(P["azure"], 0.45))
    d += f'<clipPath id="pane">{k.rrect(712, 130, 496, 278, 20, "#fff")}</clipPath>'
    city = skyline(496, 408, Lcg(17), NIGHT, None, lit=0.3, tallest=170)
    body += f'<g clip-path="url(#pane)"><g transform="translate(712 0)">{city}</g></g>'
    body += k.circle(1120, 190, 34, light(P["lemon"], 0.3))
    body += k.rrect(954, 130, 12, 278, 0, INK) + k.rrect(712, 262, 496, 10, 0, INK)
    body += k.rrect(692, 112, 536, 316, 30, "none", INK, 10) + k.rrect(700, 120, 520, 300, 26, "none", P["slate"], 5)
    # Speakers on stands left and right.
    for x in (150, 1770):
        body += k.rrect(x - 8, 760, 16, 160, 6, P["slate"], INK, 4)
        body += k.rrect(x - 130, 340, 260, 430, 30, shade(P["slate"], 0.45), INK, 7)
        body += k.circle(x, 460, 62, INK) + k.circle(x, 460, 48, P["slate"], INK, 4) + k.circle(x, 460, 16, INK)
        body += k.circle(x, 640, 96, INK) + k.circle(x, 640, 78, P["slate"], INK, 4) + k.circle(x, 640, 30, INK)
        body += k.circle(x - 24, 616, 10, CREAM, extra=' opacity="0.35"')
        body += k.rrect(x - 100, 360, 200, 10, 5, CREAM, extra=' opacity="0.15"')
    # The mixing desk along the bottom: faders, knobs and little lights.
    body += k.path(f"M-10 900 L240 820 H{w - 240} L{w + 10} 900 V{h + 10} H-10 Z", shade(P["slate"], 0.3), INK, 8)
    body += k.path(f"M-10 900 L240 820 H{w - 240} L{w + 10} 900", stroke=P["steel"], sw=6)
    rng = Lcg(41)
    for i, x in enumerate(range(300, w - 300, 56)):
        body += k.rrect(x, 850, 12, 150, 6, INK)
        body += k.rrect(x - 12, 860 + rng.uniform(0, 110), 36, 22, 6, [CREAM, SUN, CORAL, TEAL][i % 4], INK, 4)
        body += k.circle(x + 6, 838, 7, [TEAL, SUN, PINK][i % 3], extra=' opacity="0.9"')
    body += k.rrect(-10, 1040, w + 20, 50, 0, INK, extra=' opacity="0.5"')
    return sprite("UI/OptionsBack", w, h, body, d, exact=True)


def record_shop_back():
    """The song selection's backdrop: a record shop's wall of sleeves under spotlights, a little stage in front."""
    w, h = 1920, 1080
    d, body = sky(w, h, [(0, shade(P["plum"], 0.45)), (0.6, DUSK), (1, NIGHT)])
    rng = Lcg(53)
    colours = [CORAL, TEAL, SUN, PINK, SKY, P["mint"], P["violet"], P["lemon"], P["azure"]]
    # Three shelves of record sleeves, some leaning, some face-out with a disc peeking from the sleeve.
    for shelf, base in enumerate((300, 560, 820)):
        x = -30.0
        while x < w:
            if rng.next() < 0.18:  # a face-out sleeve
                c = colours[int(rng.next() * len(colours))]
                body += k.circle(x + 150, base - 95, 80, NIGHT, INK, 4) + k.circle(x + 150, base - 95, 24, c)
                body += k.rrect(x, base - 190, 190, 190, 10, c, INK, 5)
                motif = int(rng.next() * 3)
                if motif == 0:
                    body += k.circle(x + 95, base - 95, 52, light(c, 0.45), INK, 4)
                elif motif == 1:
                    body += k.star(x + 95, base - 95, 56, light(c, 0.5), stroke=INK, sw=4)
                else:
                    for j in range(4):
                        body += k.rrect(x + 24, base - 170 + j * 40, 142, 18, 9, shade(c, 0.3))
                x += 230
                continue
            n = 4 + int(rng.next() * 7)
            for j in range(n):  # a row of spines
                c = colours[int(rng.next() * len(colours))]
                sh = rng.uniform(150, 190)
                body += k.rrect(x, base - sh, 26, sh, 4, shade(c, 0.15), INK, 4)
                body += k.rrect(x + 8, base - sh + 20, 10, 40, 4, light(c, 0.4), extra=' opacity="0.8"')
                x += 26
            x += rng.uniform(20, 60)
        body += k.rrect(-10, base, w + 20, 26, 4, WOOD, INK, 5) + k.rrect(-10, base + 26, w + 20, 12, 0, INK,
                                                                         extra=' opacity="0.35"')
    # The wall sits back in the dark, so the song's page in front reads first.
    body += k.rrect(0, 0, w, 900, 0, NIGHT, extra=' opacity="0.45"')
    # Warm spotlights from the ceiling onto the stage.
    for x in (360, 960, 1560):
        body += k.poly([(x - 40, 0), (x + 40, 0), (x + 330, h), (x - 330, h)], P["lemon"], extra=' opacity="0.08"')
        body += k.rrect(x - 50, -20, 100, 56, 14, P["slate"], INK, 5) + k.ellipse(x, 38, 36, 12, P["lemon"], INK, 3)
    # The stage: planks with a beat-light edge.
    body += k.rrect(-10, 900, w + 20, 190, 0, shade(WOOD, 0.35), INK, 6)
    for y in range(940, 1080, 44):
        body += k.rrect(-10, y, w + 20, 4, 0, shade(WOOD, 0.55))
    for i, x in enumerate(range(30, w, 120)):
        body += k.circle(x, 916, 9, [CORAL, TEAL, SUN, PINK][i % 4], INK, 3)
    return sprite("UI/SongSelectBack", w, h, body, d, exact=True)


def tab(on):
    """An options tab: a folder tab with rounded top corners; the one on show is raised and warm."""
    w, h = 360, 100
    face, rim = (CORAL, CORAL_LIP) if on else (P["slate"], shade(P["slate"], 0.4))
    top = 6 if on else 18
    shape = f"M4 {h} V{top + 30} Q4 {top} 34 {top} H{w - 34} Q{w - 4} {top} {w - 4} {top + 30} V{h} Z"
    body = k.path(shape, rim, INK, 6, extra=' transform="translate(0 6)"') + k.path(shape, face, INK, 6)
    body += k.rrect(30, top + 12, w - 60, 10, 5, CREAM, extra=f' opacity="{0.6 if on else 0.25}"')
    return sprite("UI/TabOn" if on else "UI/Tab", w, h, body)


def icon(name, body):
    return sprite(f"UI/Icon{name}", 72, 72, body)


def icons():
    out = []
    # A speaker with two sound waves.
    b = k.path("M10 28 H24 L40 14 V58 L24 44 H10 Z", CREAM, INK, 5)
    for r in (14, 24):
        b += k.path(f"M{46 + r * 0.2} {36 - r} Q{46 + r * 1.2} 36 {46 + r * 0.2} {36 + r}", stroke=INK, sw=9)
        b += k.path(f"M{46 + r * 0.2} {36 - r} Q{46 + r * 1.2} 36 {46 + r * 0.2} {36 + r}", stroke=CREAM, sw=4)
    out.append(icon("Sound", b))
    # The three action buttons, in what they answer: enemy, trap, wall.
    b = k.rrect(4, 14, 64, 44, 20, P["slate"], INK, 5)
    for x, c in ((20, P["enemy"]), (36, P["trap"]), (52, P["wall"])):
        b += k.circle(x, 36, 8, c, INK, 3)
    out.append(icon("Controls", b))
    # A globe.
    b = k.circle(36, 36, 29, TEAL, INK, 5)
    b += k.path("M36 7 Q18 36 36 65 M36 7 Q54 36 36 65 M9 28 H63 M9 44 H63", stroke=INK, sw=4)
    b += k.path("M20 20 Q28 14 34 16", stroke=CREAM, sw=4, extra=' opacity="0.7"')
    out.append(icon("Language", b))
    return out


def chip(on):
    """One choice among a few (the control layouts, the background modes); the chosen one glows teal."""
    w, h = 320, 110
    face, lip = (TEAL, TEAL_LIP) if on else (DUSK, NIGHT)
    body = k.rrect(4, 12, w - 8, h - 16, 30, lip, INK, 6) + k.rrect(4, 4, w - 8, h - 16, 30, face, INK, 6)
    body += k.rrect(24, 12, w - 48, 8, 4, CREAM, extra=f' opacity="{0.55 if on else 0.2}"')
    return sprite("UI/ChipOn" if on else "UI/Chip", w, h, body, border=[40, 40, 40, 40])


def key_cap():
    s = 100
    body = k.rrect(6, 14, s - 12, s - 18, 20, shade(P["stone"], 0.45), INK, 6)
    body += k.rrect(6, 6, s - 12, s - 22, 20, CREAM, INK, 6) + k.rrect(20, 14, s - 40, 8, 4, "#ffffff",
                                                                      extra=' opacity="0.6"')
    return sprite("UI/KeyCap", s, s, body)


def banner():
    """A ribbon for a screen's heading; the ends fold behind it."""
    w, h = 760, 130
    body = ""
    for flip in (False, True):
        x0 = w - 4 if flip else 4
        s = -1 if flip else 1
        pts = [(x0, 34), (x0 + s * 90, 34), (x0 + s * 90, 120), (x0, 120), (x0 + s * 32, 77)]
        body += k.poly(pts, CORAL_LIP, INK, 6)
    body += k.rrect(60, 10, w - 120, 94, 18, CORAL, INK, 7)
    body += k.rrect(84, 22, w - 168, 10, 5, CREAM, extra=' opacity="0.55"')
    return sprite("UI/Banner", w, h, body, border=[120, 40, 120, 40])


def tip_panel():
    """The hub's tip: a dark plate with a light bulb at its left; the scene writes the tip on the dark part."""
    w, h = 1100, 150
    body = k.rrect(6, 16, w - 12, h - 26, 40, NIGHT) + k.rrect(6, 6, w - 12, h - 26, 40, DUSK, INK, 7)
    body += k.rrect(140, 18, w - 200, 8, 4, PANEL_HI, extra=' opacity="0.5"')
    # The bulb in a warm disc.
    body += k.circle(70, 68, 50, SUN, INK, 6) + k.circle(70, 64, 24, CREAM, INK, 5)
    body += k.rrect(60, 84, 20, 18, 4, P["stone"], INK, 4)
    body += k.path("M62 66 L70 74 L78 66", stroke=SUN_LIP, sw=4)
    for a in (-60, -20, 20, 60):
        x = 70 + 38 * math.sin(math.radians(a))
        y = 64 - 38 * math.cos(math.radians(a))
        body += k.path(f"M{f(x)} {f(y)} L{f(70 + 46 * math.sin(math.radians(a)))} "
                       f"{f(64 - 46 * math.cos(math.radians(a)))}", stroke=CREAM, sw=4)
    return sprite("UI/TipPanel", w, h, body, border=[150, 40, 60, 40])


def chosen_frame():
    """Around the chosen character's card: a gold frame with a tick in a badge at its corner."""
    w, h = 344, 464
    body = k.rrect(12, 12, w - 24, h - 24, 34, "none", INK, 18) + k.rrect(12, 12, w - 24, h - 24, 34, "none",
                                                                          P["gold"], 9)
    body += k.circle(w - 40, 40, 34, TEAL, INK, 6) + k.path(f"M{w - 56} 40 L{w - 44} 52 L{w - 22} 28", stroke=CREAM,
                                                            sw=8)
    for x, y, r in ((30, h - 30, 18), (w - 30, h - 40, 12), (24, 60, 12)):
        body += k.sparkle(x, y, r, P["lemon"])
    return sprite("UI/ChosenFrame", w, h, body)


def level_badge(name, colour):
    """A song's level: a star holding the number at the left, the level's name on the dark plate beside it."""
    w, h = 300, 104
    body = k.rrect(40, 20, w - 46, h - 30, 30, NIGHT) + k.rrect(40, 14, w - 46, h - 30, 30, DUSK, INK, 6)
    body += k.rrect(110, 14, w - 130, 12, 6, colour, extra=' opacity="0.9"')
    body += k.star(52, 54, 50, shade(colour, 0.35), inner=0.58, stroke=INK, sw=6)
    body += k.star(52, 50, 50, colour, inner=0.58, stroke=INK, sw=6)
    body += k.circle(40, 36, 7, CREAM, extra=' opacity="0.7"')
    return sprite(f"UI/Level{name}", w, h, body)


def dropdown_list():
    w, h = 400, 300
    body = k.rrect(4, 10, w - 8, h - 14, 26, NIGHT) + k.rrect(4, 4, w - 8, h - 14, 26, DUSK, INK, 6)
    body += k.rrect(14, 14, w - 28, h - 34, 18, "none", PANEL_HI, 3, extra=' stroke-opacity="0.4"')
    return sprite("UI/DropdownList", w, h, body, border=[36, 36, 36, 36])


def dropdown_item(on):
    w, h = 200, 80
    if on:
        body = k.rrect(6, 8, w - 12, h - 14, 24, TEAL_LIP) + k.rrect(6, 6, w - 12, h - 16, 24, TEAL, INK, 4)
    else:
        body = k.rrect(6, 6, w - 12, h - 14, 24, "none", PANEL_HI, 3, extra=' stroke-opacity="0.35"')
    return sprite("UI/DropdownItemOn" if on else "UI/DropdownItem", w, h, body, border=[30, 30, 30, 30])


def prompt_plate():
    """A dark see-through pill that lifts a line of text off a busy picture (the title's prompt and its wait)."""
    w, h = 900, 120
    body = k.rrect(6, 12, w - 12, h - 18, 50, INK, extra=' opacity="0.35"')
    body += k.rrect(6, 6, w - 12, h - 18, 50, NIGHT, INK, 6, extra=' fill-opacity="0.82"')
    body += k.rrect(22, 18, w - 44, h - 42, 38, "none", PANEL_HI, 3, extra=' stroke-opacity="0.5"')
    return sprite("UI/PromptPlate", w, h, body, border=[60, 40, 60, 40])


def logo_back():
    """Behind the logo: the night of the title, a glow where the logo stands and rings of sound going out."""
    w, h = 1920, 1080
    d = k.radial("glow", [(0, shade(P["violet"], 0.2), 1), (0.45, DUSK, 1), (1, NIGHT, 1)], cy=0.5, r=0.7)
    body = k.rrect(0, 0, w, h, 0, "url(#glow)")
    for i, r in enumerate(range(260, 1200, 110)):
        body += k.circle(960, 540, r, "none", CREAM, 4, extra=f' opacity="{f(max(0.03, 0.16 - i * 0.016))}"')
    rng = Lcg(61)
    for _ in range(80):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        body += k.circle(x, y, rng.uniform(1.2, 3), CREAM, extra=f' opacity="{f(rng.uniform(0.2, 0.6))}"')
    for _ in range(10):
        body += k.sparkle(rng.uniform(60, w - 60), rng.uniform(60, h - 60), rng.uniform(8, 16), CREAM)
    return sprite("UI/LogoBack", w, h, body, d, exact=True)


def build(out):
    k.emit(out, sprites())


def sprites():
    small = [tab(False), tab(True), *icons(), chip(False), chip(True), key_cap(), banner(), tip_panel(),
             chosen_frame(), level_badge("Easy", TEAL), level_badge("Normal", SUN), level_badge("Hard", PINK),
             dropdown_list(), dropdown_item(False), dropdown_item(True), song_card(), prompt_plate()]
    for s in small:
        s["sheet"] = "UI/MenuWidgets"
    return small + [title_back(), studio_back(), record_shop_back(), logo_back()]
