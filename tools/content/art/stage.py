"""The stage's world pictures: enemies, traps and walls with their hit and death animations, the verdict pop-ups, the
fan with the camera, the ground, and the animators that flip through them.

Each obstacle faces left, towards the player. Its animator's states show their drawings evenly over their length
(`frames` in the controller), so the states the stage code plays ("enemyidle", "enemydie", ...) are the drawings'
names. Pixels are 100 per world unit in the drawing; sheets are stored at 80.
"""

import math

import common
import characters
from common import LINE, PALETTE, circle, ellipse, group, limb, path, poly, num, rect

PPU = 80
# The fan is drawn with the characters' figure, so its drawing code and looks are sources of this group too.
SOURCES = ["tools/content/art/characters.py", "content/art/characters.json"]


def star(x, y, r_out, r_in, n, fill, rot=-90, width=None, opacity=None):
    points = []
    for k in range(2 * n):
        a = math.radians(rot + k * 180.0 / n)
        r = r_out if k % 2 == 0 else r_in
        points.append((x + r * math.cos(a), y + r * math.sin(a)))
    return poly(points, fill, width=width, opacity=opacity)


def puff(x, y, r, t, color=None):
    """A smoke puff that grows and fades with t (0..1)."""
    c = color or PALETTE["paper"]
    out = []
    for i, (dx, dy) in enumerate(((-0.6, 0.1), (0.55, 0.2), (0, -0.45), (-0.2, 0.5), (0.4, -0.3))):
        rr = r * (0.45 + 0.55 * t) * (0.8 + 0.1 * i % 3)
        out.append(circle(x + dx * r * (0.6 + t), y + dy * r * (0.6 + t), rr, c, width=3.5, opacity=1 - 0.85 * t))
    return "".join(out)


def shards(x, y, t, color, n=6, spread=90, size=14, seed=0):
    out = []
    for k in range(n):
        a = math.radians(-160 + k * (140 / max(1, n - 1)) + seed * 7)
        d = spread * t
        px, py = x + d * math.cos(a), y + d * math.sin(a) + 120 * t * t
        s = size * (1 - 0.4 * t)
        rot = 90 * t * (1 if k % 2 else -1)
        out.append(group(poly([(-s, -s * 0.6), (s * 0.8, -s * 0.8), (s * 0.5, s * 0.7), (-s * 0.7, s * 0.5)], color,
                              width=3), px, py, rotate=rot))
    return "".join(out)


# ------------------------------------------------------------------------------------------------ enemy

def enemy(state, phase):
    """A red beat-bot: a round body with one big eye and stubby arms; faces left. Feet at (0, 0)."""
    red, dark = PALETTE["enemy"], common.shade(PALETTE["enemy"], 0.35)
    bob = 0
    lean = 0
    lunge = 0
    squash = 1.0
    eye = "open"
    arm = 0
    extra = ""
    if state == "enemyidle":
        bob = -6 * abs(math.sin(math.pi * phase * 2))
        arm = 20 * math.sin(2 * math.pi * phase)
    elif state == "enemyattack":
        lunge = [-10, -34, -20][min(2, int(phase * 3))]
        lean = -14
        arm = 70
        eye = "angry"
    elif state == "enemydie":
        k = min(3, int(phase * 4))
        if k == 0:
            squash, eye = 0.8, "hit"
            extra = star(-10, -110, 72, 32, 8, PALETTE["lemon"], width=4)
        elif k == 1:
            squash, eye, lean, bob, lunge = 0.9, "hit", 30, -40, 20
            extra = shards(0, -100, 0.35, red) + puff(-20, -40, 36, 0.2)
        elif k == 2:
            return shards(10, -110, 0.7, red, n=7) + puff(0, -70, 50, 0.55) + \
                circle(30, -150, 18, PALETTE["paper"], width=3)
        else:
            return puff(0, -80, 56, 0.95) + shards(20, -110, 1.0, common.mix(red, PALETTE["paper"], 0.5), n=5)
    body = []
    # legs
    body.append(limb([(-14, -34), (-18, -4)], dark, 14))
    body.append(limb([(16, -34), (18, -4)], dark, 14))
    body.append(ellipse(-22, -4, 16, 7, common.shade(red, 0.55), width=4))
    body.append(ellipse(16, -4, 16, 7, common.shade(red, 0.55), width=4))
    # back arm
    body.append(limb([(34, -95), (52, -70 + arm * 0.3)], dark, 13))
    # body: a rounded drop with a lighter belly
    body.append(path("M0,-170 C52,-170 62,-110 58,-78 C54,-42 30,-30 0,-30 C-30,-30 -54,-42 -58,-78 "
                     "C-62,-110 -52,-170 0,-170 Z", red))
    body.append(path("M-10,-80 C-32,-80 -40,-62 -34,-48 C-20,-38 10,-38 22,-48 C26,-62 12,-80 -10,-80 Z",
                     common.light(red, 0.45), line=False))
    # horns
    body.append(poly([(-34, -152), (-48, -190), (-16, -166)], PALETTE["paper"]))
    body.append(poly([(20, -166), (40, -196), (44, -150)], PALETTE["paper"]))
    # the eye, looking left
    if eye == "hit":
        body.append(path("M-34,-122 L-6,-100 M-6,-122 L-34,-100", width=7))
    else:
        body.append(ellipse(-18, -112, 24, 22, PALETTE["paper"]))
        body.append(circle(-26, -110, 10, PALETTE["ink"], line=False))
        body.append(circle(-29, -114, 3.5, PALETTE["paper"], line=False))
        if eye == "angry":
            body.append(path("M-46,-140 L4,-128", width=8))
    # mouth
    body.append(path("M-36,-72 Q-20,-62 -4,-72", width=4.5))
    # front arm, reaching forward (left)
    hx, hy = -74 - arm * 0.25, -58 - arm * 0.35
    body.append(limb([(-48, -70), (hx, hy)], red, 15))
    body.append(circle(hx, hy, 11, common.light(red, 0.3), width=4))
    g = group("".join(body), lunge, bob)
    if squash != 1 or lean:
        g = f'<g transform="translate({num(lunge)} 0) rotate({num(lean)} 0 -30) scale({num(2 - squash)} {num(squash)})">' \
            f'{"".join(body)}</g>'
    shadow = ellipse(0, 0, 48, 8, PALETTE["ink"], line=False, opacity=0.25)
    return shadow + g + extra


# ------------------------------------------------------------------------------------------------ trap

def trap(state, phase):
    """A violet spiked orb hovering at head height, on a little propeller; dodge under it. Ground at (0, 0)."""
    vio = PALETTE["trap"]
    y = -150 + 6 * math.sin(2 * math.pi * phase)
    spin = 0
    extra = ""
    alpha = None
    dx = 0
    if state == "dodgeidle":
        spin = 90 * phase
    elif state == "dodgeattack":
        k = min(2, int(phase * 3))
        spin = 20 * k
        extra = star(-20, y + 10, 80 - 10 * k, 34, 10, PALETTE["lemon"], width=4, opacity=1 - 0.3 * k) + \
            puff(-10, y, 40, 0.3 + 0.3 * k, PALETTE["plum"])
    elif state == "dodgedie":
        k = min(3, int(phase * 4))
        spin, dx, y, alpha = 45 + 50 * k, 40 * k, y - 10 * k, 1 - 0.3 * k
        extra = "".join(path(f"M{num(dx + 40 + 16 * i)},{num(y - 30 + 30 * i)} l{num(40 + 10 * k)},0", width=5,
                             color=PALETTE["paper"], opacity=0.7) for i in range(3))
    spikes = star(0, 0, 64, 40, 10, common.shade(vio, 0.2), rot=spin)
    orb = circle(0, 0, 42, vio)
    shine = path("M-26,-14 Q-22,-30 -6,-34", width=6, color=common.light(vio, 0.5))
    face = path("M-22,-2 L-8,6 M6,6 L20,-2", width=5) + path("M-12,18 Q0,10 12,18", width=4)
    prop = rect(-4, -64, 8, 20, PALETTE["stone"], r=3) + \
        ellipse(0, -66, 34 * abs(math.cos(2 * math.pi * phase * 2)) + 6, 6, PALETTE["stone"], width=3.5)
    body = group(prop + spikes + orb + shine + face, dx, y, opacity=alpha)
    shadow = ellipse(dx, 0, 34, 6, PALETTE["ink"], line=False, opacity=0.2)
    return shadow + body + extra


def trap_burst():
    """The trap's blast where it struck the player (its Bomb), centred."""
    return star(0, 0, 90, 44, 12, PALETTE["amber"], width=5) + star(0, 0, 56, 28, 10, PALETTE["lemon"], width=4) + \
        circle(0, 0, 20, PALETTE["paper"], width=4)


# ------------------------------------------------------------------------------------------------ wall

def wall(state, phase):
    """A striped steel hurdle, 1 unit wide and 1.2 tall; jump it. Ground at (0, 0)."""
    steel, dark = PALETTE["wall"], common.shade(PALETTE["wall"], 0.35)
    stripe = PALETTE["amber"]

    def block(x0, y0, w, h, rot=0, cx=0, cy=0):
        body = rect(x0, y0, w, h, steel, r=8)
        body += rect(x0 + 6, y0 + 6, w - 12, 12, common.light(steel, 0.35), r=4, line=False)
        return f'<g transform="rotate({num(rot)} {num(cx)} {num(cy)})">{body}</g>' if rot else body

    if state == "wallidle":
        glint_x = -40 + 80 * phase
        out = [rect(-50, -120, 100, 120, steel, r=10)]
        # hazard stripes across the middle
        out.append(f'<clipPath id="w{int(phase * 100)}"><rect x="-50" y="-78" width="100" height="34"/></clipPath>')
        out.append(f'<g clip-path="url(#w{int(phase * 100)})">' +
                   rect(-50, -78, 100, 34, PALETTE["ink"], line=False) +
                   "".join(poly([(x, -44), (x + 16, -44), (x + 50, -78), (x + 34, -78)], stripe, line=False)
                           for x in range(-90, 60, 32)) + "</g>")
        out.append(rect(-50, -78, 100, 34, "none", width=4))
        out.append(rect(-44, -114, 88, 14, common.light(steel, 0.35), r=5, line=False))
        for bx in (-36, 36):
            out.append(circle(bx, -18, 5, dark, width=3))
            out.append(circle(bx, -100, 5, dark, width=3))
        out.append(path(f"M{num(glint_x)},-112 l14,0", width=5, color=PALETTE["paper"], opacity=0.9))
        out.append(rect(-50, -120, 100, 120, "none", r=10))
        return ellipse(0, 0, 56, 7, PALETTE["ink"], line=False, opacity=0.25) + "".join(out)
    # walldie: struck by the player, it cracks and falls apart
    k = min(3, int(phase * 4))
    if k == 0:
        return wall("wallidle", 0) + path("M-10,-120 L4,-90 L-12,-64 L10,-30 L-2,0", width=5) + \
            star(-50, -70, 50, 22, 8, PALETTE["lemon"], width=4)
    t = k / 3
    pieces = [block(-50 - 20 * t, -120 - 30 * t + 60 * t * t, 48, 60, -30 * t, -26, -90),
              block(2 + 24 * t, -120 - 16 * t + 70 * t * t, 48, 60, 25 * t, 26, -90),
              block(-50 - 10 * t, -60 + 20 * t * t, 48, 60, -15 * t, -26, -30),
              block(2 + 12 * t, -60 + 18 * t * t, 48, 60, 18 * t, 26, -30)]
    return ellipse(0, 0, 56, 7, PALETTE["ink"], line=False, opacity=0.25) + "".join(pieces) + \
        puff(0, -40, 44, t, PALETTE["stone"])


# ------------------------------------------------------------------------------------------------ fan

FAN = {"id": "Fan", "name": "Fan", "hair": "cap", "accessory": "none", "outfit": "hoodie", "height": 0.92,
       "build": 1.05, "palettes": {"A": {"skin": "#f1c7a5", "hair": "#5a3322", "outfit": PALETTE["lemon"],
                                         "accent": PALETTE["rose"], "legs": PALETTE["slate"],
                                         "shoes": PALETTE["paper"], "eyes": "#3a2a20"}}}


def camera_prop(x, y, flash=False):
    body = rect(x - 20, y - 16, 40, 28, PALETTE["slate"], r=5) + circle(x + 2, y - 2, 9, PALETTE["sky"], width=3.5) + \
        rect(x - 14, y - 22, 12, 7, PALETTE["slate"], r=2)
    if flash:
        body += star(x + 6, y - 2, 60, 18, 8, PALETTE["paper"], width=3, opacity=0.9)
    return body


def fan(state, phase):
    if state == "ninjarun":
        figure = characters.draw_character(FAN, "A", "run", phase)
        return figure + camera_prop(44, -128)
    k = min(3, int(phase * 4))
    figure = characters.draw_character(FAN, "A", "cheese" if k >= 1 else "stand", 0.5 if k >= 2 else 0.0,
                                       expression="happy")
    return figure + camera_prop(30, -120, flash=(k == 0))


# ------------------------------------------------------------------------------------------------ pop-ups

VERDICTS = {"Cool": PALETTE["cool"], "Good": PALETTE["good"], "Bad": PALETTE["bad"]}


def popup(word, scale, alpha=1.0):
    size = 72
    w = common.lettering_width(word, size)
    color = VERDICTS[word]
    back = star(0, 0, 140, 88, 14, common.shade(color, 0.55), width=5, opacity=0.85) if word != "Bad" else \
        ellipse(0, 0, 130, 56, common.shade(color, 0.6), width=5, opacity=0.8)
    letters = common.lettering(word, -w / 2, -size / 2, size, color)
    return group(back + letters, scale=scale, opacity=alpha)


# ------------------------------------------------------------------------------------------------ the judge line

def beam():
    """The Cool line: a column of light rising from a ring on the ground, where a strike lands best."""
    column = (f'<defs><linearGradient id="bmfade" x1="0" y1="1" x2="0" y2="0"><stop offset="0" stop-color="{PALETTE["cool"]}" '
              f'stop-opacity="0.45"/><stop offset="1" stop-color="{PALETTE["cool"]}" stop-opacity="0"/></linearGradient></defs>'
              f'<rect x="-26" y="-300" width="52" height="300" fill="url(#bmfade)"/>')
    core = '<rect x="-5" y="-260" width="10" height="260" fill="{0}" opacity="0.35"/>'.format(PALETTE["paper"])
    ring = ellipse(0, 0, 50, 11, "none", width=5).replace(f'stroke="{LINE["color"]}"', f'stroke="{PALETTE["cool"]}"')
    ring += ellipse(0, 0, 30, 6, PALETTE["cool"], line=False, opacity=0.5)
    return column + core + ring


# ------------------------------------------------------------------------------------------------ the life pickup

def health():
    """A big heart with a plus, floating in a glow: the pickup that fills the life."""
    d = "M0,36 C-60,-4 -52,-48 -24,-48 C-8,-48 0,-32 0,-24 C0,-32 8,-48 24,-48 C52,-48 60,-4 0,36 Z"
    return circle(0, -6, 62, PALETTE["rose"], line=False, opacity=0.25) + path(d, PALETTE["enemy"]) + \
        rect(-7, -26, 14, 40, PALETTE["paper"], r=4, width=3) + rect(-20, -13, 40, 14, PALETTE["paper"], r=4, width=3) + \
        path("M-30,-30 Q-26,-40 -16,-40", width=5, color=PALETTE["paper"], opacity=0.8)


# ------------------------------------------------------------------------------------------------ the photo

PHOTO = (420, 340)   # the frame, pixels at 100 per unit
WINDOW = (360, 260)  # the picture inside it


def photo_back():
    """What the camera saw behind the character: a bright sky, a flash and the crowd's confetti."""
    w, h = WINDOW
    d = common.linear_gradient("pb", [(0, PALETTE["sky"]), (1, PALETTE["cream"])])
    body = f'<defs>{d}</defs><rect x="{-w / 2}" y="{-h / 2}" width="{w}" height="{h}" fill="url(#pb)"/>'
    body += \
        circle(110, -70, 70, PALETTE["paper"], line=False, opacity=0.5)
    r = [(-150, -100, "rose"), (-90, -40, "lemon"), (130, 60, "mint"), (40, -110, "coral"), (-40, 90, "sky"),
         (150, -20, "trap"), (-140, 40, "amber")]
    for x, y, c in r:
        body += rect(x, y, 14, 8, PALETTE[c], line=False)
    body += rect(-w / 2, h / 2 - 40, w, 40, common.mix(PALETTE["mint"], PALETTE["teal"], 0.4), line=False)
    return body


def photo_frame():
    """A snapshot's white border with tape at two corners; the window is left clear."""
    W, H = PHOTO
    w, h = WINDOW
    top = -H / 2
    border = (f'<path d="M{-W / 2},{top} h{W} v{H} h{-W} Z M{-w / 2},{top + 20} v{h} h{w} v{-h} Z" '
              f'fill="{PALETTE["paper"]}" fill-rule="evenodd" {common.stroke_attrs()}/>')
    border += rect(-w / 2, top + 20, w, h, "none", width=3)
    tape = lambda x, y, a: group(rect(-34, -12, 68, 24, PALETTE["lemon"], line=False, opacity=0.8), x, y, rotate=a)
    stars = star(W / 2 - 40, H / 2 - 26, 14, 6, 5, PALETTE["gold"], width=3) + \
        star(W / 2 - 74, H / 2 - 26, 14, 6, 5, PALETTE["gold"], width=3) + \
        star(W / 2 - 108, H / 2 - 26, 14, 6, 5, PALETTE["gold"], width=3)
    return border + tape(-W / 2 + 20, top + 6, -30) + tape(W / 2 - 20, top + 6, 30) + stars


# ------------------------------------------------------------------------------------------------ build

OBSTACLES = [
    # (animator, drawing, [(state, length, loop, frames, transitions)], cell, pivot)
    ("Enemy", enemy, [("enemyidle", 0.5, True, 4), ("enemyattack", 0.3, False, 3), ("enemydie", 0.4, False, 4)],
     (220, 240), (0.5, 20 / 240)),
    ("Trap", trap, [("dodgeidle", 0.5, True, 4), ("dodgeattack", 0.3, False, 3), ("dodgedie", 0.4, False, 4)],
     (260, 280), (0.45, 20 / 280)),
    ("Wall", wall, [("wallidle", 1.0, True, 4), ("walldie", 0.4, False, 4)], (220, 220), (0.5, 30 / 220)),
]


def build(out):
    sheet = out.sheet("Sprites/Stage/Obstacles", pixels_per_unit=PPU)
    for name, draw, states, cell, pivot in OBSTACLES:
        controller = {"default": states[0][0], "states": []}
        for state, length, loop, count in states:
            frames = []
            for i in range(count):
                sprite = f"Sprites/Stage/{name}_{state}_{i}"
                frame = sheet.add(sprite, draw(state, i / count), cell, pivot)
                if state == states[0][0] and i == 0:
                    sheet.alias(f"Sprites/{name}", frame)  # the template's own sprite
                frames.append(sprite)
            s = {"name": state, "length": length}
            if loop:
                s["loop"] = True
            s["frames"] = frames
            controller["states"].append(s)
        out.json(f"Animators/{name}.controller.json", controller)
    sheet.add("Sprites/Stage/TrapBurst", trap_burst(), (200, 200), (0.5, 0.5))
    sheet.add("Sprites/Stage/Health", health(), (140, 130), (0.5, 0.5))
    sheet.add("Sprites/Stage/Beam", beam(), (120, 320), (0.5, 20 / 320))
    # the fan, who runs in beside the player and takes the photo
    fan_states = []
    for state, length, loop, count in (("ninjarun", 0.4, True, 4), ("ninjagood", 1.0, False, 4)):
        frames = []
        for i in range(count):
            sprite = f"Sprites/Stage/Fan_{state}_{i}"
            frame = sheet.add(sprite, fan(state, i / count), (250, 260), (0.4, 24 / 260))
            if state == "ninjarun" and i == 0:
                sheet.alias("Sprites/Fan", frame)
            frames.append(sprite)
        s = {"name": state, "length": length, "frames": frames}
        if loop:
            s["loop"] = True
        else:
            s["transitions"] = [{"to": "ninjarun", "on_end": True}]
        fan_states.append(s)
    out.json("Animators/Fan.controller.json", {"default": "ninjarun", "states": fan_states})
    # the verdicts: a pop with an overshoot, then held until the pool takes the pop-up back
    for word in VERDICTS:
        frames = []
        for i, (scale, alpha) in enumerate(((0.55, 0.9), (1.18, 1.0), (0.96, 1.0), (1.0, 1.0))):
            sprite = f"Sprites/Stage/{word}_{i}"
            frame = sheet.add(sprite, popup(word, scale, alpha), (360, 220), (0.5, 0.3))  # above the head
            if i == 3:
                sheet.alias(f"Sprites/{word}", frame)
            frames.append(sprite)
        out.json(f"Animators/PopUp{word}.controller.json",
                 {"default": "pop", "states": [{"name": "pop", "length": 0.3, "frames": frames}]})
    sheet.add("Sprites/Stage/PhotoBack", photo_back(), WINDOW, (0.5, 0.5))
    # the window sits 20 px below the frame's top edge; the pivot is the window's centre
    sheet.add("Sprites/Stage/PhotoFrame", group(photo_frame(), 0, (PHOTO[1] - WINDOW[1] - 40) / 2), PHOTO, (0.5, 0.5 + (PHOTO[1] - WINDOW[1] - 40) / 2 / PHOTO[1]))
    sheet.build()
