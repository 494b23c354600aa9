"""The stage's world pictures: enemies, traps and walls (a design of each per background: the town's post-box
gremlin, wasp and road-works hurdle; the pier's crab, jellyfish and crate; the city's beat-bot, drone and speaker
stack) with their hit and death animations, the verdict pop-ups, the fan with the camera, and the animators that
flip through them.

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


# ------------------------------------------------------------------------------------------------ night city

def city_enemy(state, phase):
    """The night city's enemy, a red beat-bot: a round body with one big eye and stubby arms; faces left. Feet at
    (0, 0)."""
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

def city_trap(state, phase):
    """The night city's trap, a violet spiked drone orb hovering at head height, on a little propeller; dodge under
    it. Ground at (0, 0)."""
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
        ellipse(0, -66, 34 * abs(math.cos(2 * math.pi * phase)) + 6, 6, PALETTE["stone"], width=3.5)
    body = group(prop + spikes + orb + shine + face, dx, y, opacity=alpha)
    shadow = ellipse(dx, 0, 34, 6, PALETTE["ink"], line=False, opacity=0.2)
    return shadow + body + extra


def trap_burst():
    """The trap's blast where it struck the player (its Bomb), centred."""
    return star(0, 0, 90, 44, 12, PALETTE["amber"], width=5) + star(0, 0, 56, 28, 10, PALETTE["lemon"], width=4) + \
        circle(0, 0, 20, PALETTE["paper"], width=4)


# ------------------------------------------------------------------------------------------------ wall

def town_wall(state, phase):
    """The town's wall, a striped road-works hurdle, 1 unit wide and 1.2 tall; jump it. Ground at (0, 0)."""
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
        return town_wall("wallidle", 0) + path("M-10,-120 L4,-90 L-12,-64 L10,-30 L-2,0", width=5) + \
            star(-50, -70, 50, 22, 8, PALETTE["lemon"], width=4)
    t = k / 3
    pieces = [block(-50 - 20 * t, -120 - 30 * t + 60 * t * t, 48, 60, -30 * t, -26, -90),
              block(2 + 24 * t, -120 - 16 * t + 70 * t * t, 48, 60, 25 * t, 26, -90),
              block(-50 - 10 * t, -60 + 20 * t * t, 48, 60, -15 * t, -26, -30),
              block(2 + 12 * t, -60 + 18 * t * t, 48, 60, 18 * t, 26, -30)]
    return ellipse(0, 0, 56, 7, PALETTE["ink"], line=False, opacity=0.25) + "".join(pieces) + \
        puff(0, -40, 44, t, PALETTE["stone"])


# ------------------------------------------------------------------------------------------------ town by day

def town_enemy(state, phase):
    """The town's enemy, a red post-box gremlin: a round-topped pillar box whose slot is a toothy grin, a letter
    sticking out of it; faces left. Feet at (0, 0)."""
    red, dark = PALETTE["enemy"], common.shade(PALETTE["enemy"], 0.35)
    bob, lean, lunge, squash, mouth, extra = 0, 0, 0, 1.0, "grin", ""
    letter_dy = 0
    if state == "enemyidle":
        bob = -5 * abs(math.sin(math.pi * phase * 2))
        letter_dy = 6 * math.sin(2 * math.pi * phase)
    elif state == "enemyattack":
        k = min(2, int(phase * 3))
        lunge, lean, mouth = [-12, -34, -22][k], -12, "open"
        extra = "".join(group(rect(-14, -9, 28, 18, PALETTE["paper"], r=2, width=3.5) +
                              path("M-14,-9 L0,2 L14,-9", width=3), -80 - 40 * k - 24 * i, -110 + 18 * i - 10 * k,
                              rotate=-20 + 25 * i) for i in range(k + 1))
    elif state == "enemydie":
        k = min(3, int(phase * 4))
        if k == 0:
            squash, mouth = 0.8, "hit"
            extra = star(-10, -110, 72, 32, 8, PALETTE["lemon"], width=4)
        elif k == 1:
            squash, mouth, lean, bob, lunge = 0.9, "hit", 24, -30, 18
            extra = shards(0, -120, 0.35, red) + puff(-20, -40, 36, 0.2)
        else:
            t = (k - 1) / 2
            letters = "".join(group(rect(-14, -9, 28, 18, PALETTE["paper"], r=2, width=3.5) +
                                    path("M-14,-9 L0,2 L14,-9", width=3),
                                    (-60 + 50 * i) * (0.6 + t), -120 - 70 * t + 40 * t * t * i, rotate=40 * t * (i - 1))
                              for i in range(3))
            cap = group(path("M-50,-10 C-50,-50 50,-50 50,-10 Z", red) + rect(-56, -14, 112, 14, dark, r=4),
                        30 * t, -176 - 24 * t, rotate=35 * t)
            return puff(0, -70, 50, 0.4 + 0.5 * t) + cap + letters + \
                shards(10, -100, 0.5 + 0.5 * t, common.mix(red, PALETTE["paper"], 0.3 * t), n=6)
    body = []
    body.append(rect(-30, -26, 60, 26, dark, r=6))                       # the post it stands on
    body.append(ellipse(-18, -3, 16, 7, common.shade(red, 0.55), width=4))
    body.append(ellipse(18, -3, 16, 7, common.shade(red, 0.55), width=4))
    body.append(path("M-50,-30 L-50,-150 C-50,-196 50,-196 50,-150 L50,-30 Z", red))   # the box
    body.append(rect(-58, -158, 116, 16, dark, r=5))                    # the cap's rim
    body.append(path("M-40,-40 L-40,-140", width=8, color=common.light(red, 0.3), opacity=0.8))
    body.append(circle(0, -176, 7, PALETTE["gold"], width=3.5))         # the knob on top
    # eyes, looking left
    for ex in (-28, 2):
        body.append(ellipse(ex, -124, 13, 12, PALETTE["paper"], width=4))
        body.append(circle(ex - 5, -122, 5.5, PALETTE["ink"], line=False))
    if mouth == "hit":
        body.append(path("M-38,-132 L-18,-116 M-18,-132 L-38,-116 M-8,-132 L12,-116 M12,-132 L-8,-116", width=6))
    # the slot: a grin with teeth, or wide open
    if mouth == "open":
        body.append(rect(-40, -104, 70, 34, PALETTE["ink"], r=12))
        body.append(poly([(-34, -104), (-28, -94), (-22, -104)], PALETTE["paper"], width=2.5))
        body.append(poly([(-8, -104), (-2, -94), (4, -104)], PALETTE["paper"], width=2.5))
    else:
        body.append(rect(-40, -98, 70, 18, PALETTE["ink"], r=8))
        body.append("".join(rect(-34 + 12 * i, -98, 8, 7, PALETTE["paper"], r=1.5, line=False) for i in range(5)))
        if mouth == "grin":
            body.append(group(rect(-16, -12, 32, 22, PALETTE["paper"], r=2, width=3.5) +
                              path("M-16,-12 L0,0 L16,-12", width=3), -2, -104 + letter_dy, rotate=-8))
    # a little arm waving forward
    body.append(limb([(-48, -66), (-70 + lunge * 0.4, -78)], red, 12))
    body.append(circle(-72 + lunge * 0.4, -78, 9, common.light(red, 0.3), width=4))
    inner = "".join(body)
    g = f'<g transform="translate({num(lunge)} {num(bob)}) rotate({num(lean)} 0 -30) ' \
        f'scale({num(2 - squash)} {num(squash)})">{inner}</g>'
    return ellipse(0, 0, 52, 8, PALETTE["ink"], line=False, opacity=0.25) + g + extra


def town_trap(state, phase):
    """The town's trap, a violet wasp hovering at head height with its sting out front; dodge it. Ground at (0, 0)."""
    vio, dark = PALETTE["trap"], common.shade(PALETTE["trap"], 0.4)
    y = -150 + 8 * math.sin(2 * math.pi * phase)
    flap = 0.5 + 0.5 * math.cos(2 * math.pi * phase * 2)  # up and down on alternate drawings of the idle
    dx, rot, alpha, extra, sting = 0, 0, None, "", 0
    eyes = "open"
    if state == "dodgeattack":
        k = min(2, int(phase * 3))
        sting, rot = 14 + 6 * k, -12
        extra = star(-62, y + 14, 60 - 8 * k, 26, 10, PALETTE["lemon"], width=4, opacity=1 - 0.3 * k)
        eyes = "angry"
    elif state == "dodgedie":
        k = min(3, int(phase * 4))
        dx, y, rot, alpha = 30 * k, y - 24 * k, 40 * k, 1 - 0.25 * k
        eyes = "dizzy"
        extra = "".join(star(dx - 30 + 30 * i, y - 60 - 6 * (i % 2), 12, 5, 5, PALETTE["lemon"], width=3,
                             rot=30 * k + 20 * i) for i in range(3))
    wing = lambda a: group(ellipse(0, -26, 18, 34, PALETTE["paper"], width=3.5, opacity=0.75), rotate=a)
    body = []
    body.append(group(wing(-30 + 40 * flap), 14, -14))
    body.append(ellipse(30, 8, 44, 30, vio))                                   # abdomen, striped
    body.append(f'<clipPath id="wasp{state}{int(phase * 100)}"><ellipse cx="30" cy="8" rx="44" ry="30"/></clipPath>')
    body.append(f'<g clip-path="url(#wasp{state}{int(phase * 100)})">' +
                "".join(rect(x, -30, 12, 80, dark, line=False) for x in (14, 38, 62)) + "</g>")
    body.append(ellipse(30, 8, 44, 30, "none"))
    body.append(poly([(-10 - sting, 26), (-30 - sting, 40), (2 - sting * 0.5, 36)], PALETTE["paper"], width=4))  # sting
    body.append(ellipse(-14, -4, 22, 20, vio))                                 # thorax
    body.append(circle(-44, -12, 24, common.light(vio, 0.25)))                 # head
    body.append(path("M-52,-34 Q-62,-58 -76,-60 M-40,-35 Q-44,-62 -56,-68", width=4))
    body.append(circle(-76, -60, 4, PALETTE["ink"], line=False) + circle(-56, -68, 4, PALETTE["ink"], line=False))
    if eyes == "dizzy":
        body.append(path("M-62,-20 l12,10 M-50,-20 l-12,10", width=4))
    else:
        body.append(ellipse(-55, -14, 9, 10, PALETTE["paper"], width=3.5) +
                    circle(-58, -13, 4.5, PALETTE["ink"], line=False))
        if eyes == "angry":
            body.append(path("M-68,-30 L-44,-24", width=5))
    body.append(path("M-60,0 Q-52,6 -44,0", width=3.5))
    body.append(group(wing(-10 + 40 * flap), -6, -18))
    b = f'<g transform="translate({num(dx)} {num(y)}) rotate({num(rot)})"' + \
        (f' opacity="{num(alpha)}"' if alpha is not None else "") + f'>{"".join(body)}</g>'
    shadow = ellipse(dx, 0, 34, 6, PALETTE["ink"], line=False, opacity=0.2)
    return shadow + b + extra


# ------------------------------------------------------------------------------------------------ sunset pier

def pier_enemy(state, phase):
    """The pier's enemy, a red crab with its claws up and eyes on stalks; faces left. Feet at (0, 0)."""
    red, dark = PALETTE["enemy"], common.shade(PALETTE["enemy"], 0.35)
    bob, lunge, snap, lean, squash, eye, extra = 0, 0, 0.5, 0, 1.0, "open", ""
    shuffle = 0
    if state == "enemyidle":
        bob = -5 * abs(math.sin(math.pi * phase * 2))
        snap = 0.5 + 0.5 * math.cos(2 * math.pi * phase * 2)  # open and shut on alternate drawings
        shuffle = 6 * math.sin(2 * math.pi * phase)
    elif state == "enemyattack":
        k = min(2, int(phase * 3))
        lunge, snap, lean, eye = [-12, -36, -22][k], [1, 0, 0.3][k], -10, "angry"
    elif state == "enemydie":
        k = min(3, int(phase * 4))
        if k == 0:
            squash, eye, snap = 0.78, "hit", 1
            extra = star(-10, -90, 70, 30, 8, PALETTE["lemon"], width=4)
        elif k == 1:
            squash, eye, lean, bob, lunge = 0.9, "hit", 180, -70, 10
            extra = puff(-10, -30, 36, 0.25)
        else:
            t = (k - 1) / 2
            return puff(0, -60, 54, 0.45 + 0.5 * t) + shards(0, -90, 0.5 + 0.5 * t, red, n=7, size=16) + \
                "".join(circle(-40 + 40 * i, -130 - 50 * t - 12 * i, 8 + 3 * i, PALETTE["sky"], width=3,
                               opacity=1 - 0.6 * t) for i in range(3))  # bubbles
    def claw(x, y, open_, scale=1.0):
        a = 10 + 30 * open_
        top = path("M0,0 C-10,-34 -46,-40 -58,-20 C-40,-24 -22,-14 -16,0 Z", red)
        low = path("M0,0 C-10,20 -40,26 -52,12 C-34,10 -20,4 -14,0 Z", common.light(red, 0.15))
        return group(group(top, rotate=-a * 0.5) + group(low, rotate=a * 0.5) + circle(0, 0, 14, red), x, y,
                     scale=scale)
    b = []
    for i, lx in enumerate((-44, -24, 24, 44)):                               # legs
        ph = math.sin(2 * math.pi * phase * 2 + i)
        b.append(limb([(lx, -40), (lx * 1.5 + 4 * ph, -18), (lx * 1.55 + 6 * ph, -2)], dark, 9))
    b.append(limb([(40, -70), (66, -104)], dark, 11))                          # back arm
    b.append(claw(70, -112, snap, 0.8))
    b.append(path("M-62,-58 C-62,-100 62,-100 62,-58 C62,-34 34,-26 0,-26 C-34,-26 -62,-34 -62,-58 Z", red))  # shell
    b.append(path("M-44,-80 Q0,-96 44,-80", width=6, color=common.light(red, 0.4), opacity=0.8))
    b.append(path("M-30,-50 Q-12,-40 6,-50", width=4.5))                       # mouth
    for ex, h in ((-26, 40), (0, 46)):                                         # eye stalks, looking left
        b.append(limb([(ex + 6, -86), (ex, -86 - h * 0.6)], red, 8))
        if eye == "hit":
            b.append(path(f"M{ex - 10},{-96 - h * 0.6} l18,18 M{ex + 8},{-96 - h * 0.6} l-18,18", width=5))
        else:
            b.append(circle(ex, -90 - h * 0.6, 12, PALETTE["paper"], width=4))
            b.append(circle(ex - 4, -89 - h * 0.6, 5.5, PALETTE["ink"], line=False))
    if eye == "angry":
        b.append(path("M-42,-134 L12,-128", width=7))
    b.append(limb([(-46, -64), (-72 + lunge * 0.3, -98)], red, 12))            # front arm
    b.append(claw(-80 + lunge * 0.3, -106, snap, 1.05))
    inner = "".join(b)
    # drawn a little smaller than it was sketched, so the open claw stays inside the cell
    g = f'<g transform="translate({num(lunge + shuffle)} {num(bob)}) rotate({num(lean)} 0 -60) ' \
        f'scale({num(0.86 * (2 - squash))} {num(0.86 * squash)})">{inner}</g>'
    return ellipse(0, 0, 58, 8, PALETTE["ink"], line=False, opacity=0.25) + g + extra


def pier_trap(state, phase):
    """The pier's trap, a violet jellyfish drifting at head height, its stinging strands hanging; dodge it."""
    vio = PALETTE["trap"]
    y = -170 + 8 * math.sin(2 * math.pi * phase)
    pulse = math.sin(2 * math.pi * phase)
    sx, sy, dx, alpha, extra, face = 1 + 0.08 * pulse, 1 - 0.08 * pulse, 0, None, "", "calm"
    if state == "dodgeattack":
        k = min(2, int(phase * 3))
        sx, sy, face = 1.15, 0.9, "angry"
        bolt = "M0,0 L-18,22 L-4,24 L-22,52 L8,18 L-6,16 L10,0 Z"
        extra = "".join(group(path(bolt, PALETTE["lemon"], width=4), -50 + 46 * i, y + 50 + 6 * k, rotate=-10 + 12 * i,
                              opacity=1 - 0.25 * k) for i in range(3)) + \
            star(-30, y + 60, 66 - 8 * k, 28, 10, PALETTE["lemon"], width=4, opacity=0.8 - 0.25 * k)
    elif state == "dodgedie":
        k = min(3, int(phase * 4))
        sx, sy, dx, alpha, face = 1 + 0.15 * k, 1 - 0.2 * k, 24 * k, 1 - 0.25 * k, "dizzy"
        y += 20 * k
        extra = "".join(circle(dx - 30 + 28 * i, y - 70 - 22 * k - 10 * (i % 2), 7 + 2 * i, PALETTE["sky"], width=3,
                               opacity=0.9 - 0.2 * k) for i in range(3))
    strands = []
    for i, x0 in enumerate((-30, -12, 8, 26)):
        w = 8 * math.sin(2 * math.pi * phase + i)
        d = f"M{x0},6 Q{x0 - 12 + w},34 {x0 + w * 0.5},56 T{x0 - 6 + w},92"
        strands.append(path(d, width=9) + path(d, width=4.5, color=common.light(vio, 0.35)))
        strands.append(circle(x0 - 6 + w, 92, 5, PALETTE["lemon"], width=3))
    bell = path("M-50,8 C-54,-50 54,-50 50,8 C38,0 30,14 18,6 C8,14 -8,14 -18,6 C-30,14 -38,0 -50,8 Z", vio)
    bell += path("M-32,-22 Q-24,-38 -6,-40", width=6, color=common.light(vio, 0.5))
    bell += "".join(circle(x, -6 + abs(x) * 0.1, 4, common.light(vio, 0.45), line=False) for x in (-30, -10, 10, 30))
    if face == "dizzy":
        f = path("M-24,-14 l10,8 M-14,-14 l-10,8 M6,-14 l10,8 M16,-14 l-10,8", width=4)
    else:
        f = circle(-18, -12, 5, PALETTE["ink"], line=False) + circle(4, -12, 5, PALETTE["ink"], line=False)
        # sly brows even at rest: it means to sting
        f += path("M-28,-26 L-10,-20 M14,-26 L-4,-20" if face == "angry" else "M-27,-23 L-11,-20 M13,-23 L-3,-20",
                  width=4.5)
    f += path("M-14,-2 Q-7,4 0,-2", width=3.5)
    body = "".join(strands) + f'<g transform="scale({num(sx)} {num(sy)})">{bell}{f}</g>'
    b = f'<g transform="translate({num(dx)} {num(y)}) scale(1.12)"' + \
        (f' opacity="{num(alpha)}"' if alpha is not None else "") + f">{body}</g>"
    return ellipse(dx, 0, 30, 6, PALETTE["ink"], line=False, opacity=0.2) + b + extra


def crate_block(x0, y0, w, h, rot=0, cx=0, cy=0):
    """A piece of the pier's crate: steel-blue boards with a darker brace."""
    steel = PALETTE["wall"]
    body = rect(x0, y0, w, h, steel, r=6)
    body += path(f"M{num(x0 + 6)},{num(y0 + h - 6)} L{num(x0 + w - 6)},{num(y0 + 6)}", width=9,
                 color=common.shade(steel, 0.3))
    body += rect(x0 + 5, y0 + 5, w - 10, 8, common.light(steel, 0.35), r=3, line=False)
    return f'<g transform="rotate({num(rot)} {num(cx)} {num(cy)})">{body}</g>' if rot else body


def pier_wall(state, phase):
    """The pier's wall, a steel-blue cargo crate banded and braced, a life ring hung on its front; jump it."""
    steel, dark = PALETTE["wall"], common.shade(PALETTE["wall"], 0.35)
    shadow = ellipse(0, 0, 56, 7, PALETTE["ink"], line=False, opacity=0.25)

    def ring(swing):
        r = circle(0, 0, 22, PALETTE["paper"], width=4) + circle(0, 0, 11, dark, width=3.5)
        r += "".join(path(f"M{num(16 * math.cos(a))},{num(16 * math.sin(a))} L{num(22 * math.cos(a) * 1.0)},"
                          f"{num(22 * math.sin(a))}", width=7, color=PALETTE["rose"])
                     for a in (math.radians(d) for d in (45, 135, 225, 315)))
        return group(path("M0,-30 L0,-22", width=4) + r, -4, -64, rotate=swing)

    if state == "wallidle":
        out = [rect(-50, -120, 100, 120, steel, r=8)]
        for yy in (-120, -66, -12):                                           # steel bands
            out.append(rect(-50, yy, 100, 12, dark, r=3, width=3.5))
        out.append(path("M-40,-56 L40,-108 M-40,-20 L40,-56", width=10, color=common.shade(steel, 0.18)))
        out.append(rect(-44, -116, 88, 8, common.light(steel, 0.35), r=3, line=False))
        for bx in (-40, 40):
            for by in (-114, -60, -6):
                out.append(circle(bx, by, 3.5, PALETTE["stone"], width=2.5))
        out.append(ring(8 * math.sin(2 * math.pi * phase)))
        glint = -40 + 80 * phase
        out.append(path(f"M{num(glint)},-104 l14,0", width=5, color=PALETTE["paper"], opacity=0.9))
        out.append(rect(-50, -120, 100, 120, "none", r=8))
        return shadow + "".join(out)
    k = min(3, int(phase * 4))
    if k == 0:
        return pier_wall("wallidle", 0) + path("M-6,-120 L8,-88 L-10,-60 L6,-26 L-4,0", width=5) + \
            star(-50, -70, 50, 22, 8, PALETTE["lemon"], width=4)
    t = k / 3
    pieces = [crate_block(-50 - 22 * t, -120 - 34 * t + 64 * t * t, 48, 60, -34 * t, -26, -90),
              crate_block(2 + 26 * t, -120 - 18 * t + 72 * t * t, 48, 60, 28 * t, 26, -90),
              crate_block(-50 - 10 * t, -60 + 20 * t * t, 48, 60, -14 * t, -26, -30),
              crate_block(2 + 12 * t, -60 + 18 * t * t, 48, 60, 20 * t, 26, -30)]
    rolling = group(circle(0, 0, 22, PALETTE["paper"], width=4) + circle(0, 0, 11, dark, width=3.5), -30 - 60 * t,
                    -22 + 0 * t, rotate=-200 * t)
    return shadow + "".join(pieces) + rolling + puff(0, -40, 44, t, PALETTE["stone"])


# ------------------------------------------------------------------------------------------------ night city

def city_wall(state, phase):
    """The night city's wall, a steel-blue speaker stack with two woofers thumping to the beat; jump it."""
    steel, dark = PALETTE["wall"], common.shade(PALETTE["wall"], 0.35)
    shadow = ellipse(0, 0, 56, 7, PALETTE["ink"], line=False, opacity=0.25)

    def woofer(cy, r, beat):
        rr = r * (1 + 0.1 * beat)
        return circle(0, cy, r + 6, dark, width=4) + circle(0, cy, rr, PALETTE["slate"], width=4) + \
            circle(0, cy, rr * 0.45, common.mix(PALETTE["slate"], PALETTE["ink"], 0.4), width=3.5) + \
            path(f"M{num(-rr * 0.6)},{num(cy - rr * 0.5)} A{num(rr * 0.8)},{num(rr * 0.8)} 0 0 1 {num(rr * 0.1)},"
                 f"{num(cy - rr * 0.8)}", width=3.5, color=PALETTE["stone"], opacity=0.7)

    if state == "wallidle":
        beat = max(0.0, math.cos(2 * math.pi * phase * 2))
        out = [rect(-50, -120, 100, 120, steel, r=8)]
        out.append(rect(-44, -114, 88, 10, common.light(steel, 0.35), r=4, line=False))
        out.append(woofer(-82, 22, beat))
        out.append(woofer(-34, 26, beat))
        for i in range(4):                                                      # level lights
            lit = i < 1 + int(3 * beat)
            out.append(circle(-38 + 8 * i, -110, 3, PALETTE["lemon"] if lit else dark, line=False))
        waves = "".join(path(f"M{num(-60 - 10 * i)},{num(-96 + 4 * i)} Q{num(-72 - 12 * i)},-60 {num(-60 - 10 * i)},"
                             f"{num(-24 - 4 * i)}", width=4, color=PALETTE["paper"], opacity=0.7 * beat / (1 + i))
                        for i in range(2))
        out.append(rect(-50, -120, 100, 120, "none", r=8))
        return shadow + "".join(out) + waves
    k = min(3, int(phase * 4))
    if k == 0:
        return city_wall("wallidle", 0.25) + path("M-4,-120 L10,-92 L-8,-62 L8,-30 L-2,0", width=5) + \
            star(-50, -70, 50, 22, 8, PALETTE["lemon"], width=4)
    t = k / 3

    def panel(x0, y0, w, h, rot, cx, cy):
        body = rect(x0, y0, w, h, steel, r=6) + rect(x0 + 5, y0 + 5, w - 10, 8, common.light(steel, 0.35), r=3,
                                                     line=False)
        return f'<g transform="rotate({num(rot)} {num(cx)} {num(cy)})">{body}</g>'
    pieces = [panel(-50 - 20 * t, -120 - 30 * t + 60 * t * t, 48, 60, -30 * t, -26, -90),
              panel(2 + 24 * t, -120 - 16 * t + 70 * t * t, 48, 60, 25 * t, 26, -90),
              panel(-50 - 10 * t, -60 + 20 * t * t, 48, 60, -15 * t, -26, -30),
              panel(2 + 12 * t, -60 + 18 * t * t, 48, 60, 18 * t, 26, -30)]
    cone = group(circle(0, 0, 20, PALETTE["slate"], width=4) + circle(0, 0, 9, PALETTE["ink"], line=False),
                 -40 - 50 * t, -60 - 50 * t + 90 * t * t, rotate=-160 * t)
    notes = "".join(group(path("M0,0 L0,-26 L14,-22", width=4.5) + ellipse(-6, 0, 8, 6, PALETTE["lemon"], width=3.5),
                          -20 + 40 * i, -130 - 40 * t - 14 * i, rotate=-20 + 30 * i) for i in range(2))
    return shadow + "".join(pieces) + cone + notes + puff(0, -40, 44, t, PALETTE["stone"])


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
    # Its edges fade up the same way in a deeper teal, so the line still shows against the day town's pale sky.
    edges = (f'<defs><linearGradient id="bmedge" x1="0" y1="1" x2="0" y2="0"><stop offset="0" stop-color="{PALETTE["teal"]}" '
             f'stop-opacity="0.8"/><stop offset="1" stop-color="{PALETTE["teal"]}" stop-opacity="0"/></linearGradient></defs>'
             '<rect x="-27" y="-300" width="5" height="300" fill="url(#bmedge)"/>'
             '<rect x="22" y="-300" width="5" height="300" fill="url(#bmedge)"/>')
    ring = ellipse(0, 0, 52, 12, "none", width=9, opacity=0.6)
    ring += ellipse(0, 0, 50, 11, "none", width=5).replace(f'stroke="{LINE["color"]}"', f'stroke="{PALETTE["cool"]}"')
    ring += ellipse(0, 0, 30, 6, PALETTE["cool"], line=False, opacity=0.5)
    return column + edges + core + ring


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

# The obstacle kinds: (animator, [(state, length, loop, frames)], cell, pivot). Every design of a kind shares them,
# so the boxes and the timing stay the same whatever the background.
# The cells hold every drawing whole, the flying pieces of a death included: a drawing cut by its cell's edge pops
# at that edge as it plays.
KINDS = [
    ("Enemy", [("enemyidle", 0.5, True, 4), ("enemyattack", 0.3, False, 3), ("enemydie", 0.4, False, 4)],
     (380, 300), (0.5, 30 / 300)),
    ("Trap", [("dodgeidle", 0.5, True, 4), ("dodgeattack", 0.3, False, 3), ("dodgedie", 0.4, False, 4)],
     (340, 380), (0.42, 30 / 380)),
    ("Wall", [("wallidle", 1.0, True, 4), ("walldie", 0.4, False, 4)], (280, 300), (0.5, 40 / 300)),
]
# One design of each kind per background, in the backgrounds' index order (BG0, BG1, BG2); the obstacle's
# BackgroundLook picks the animator `Animators/<Kind>_<Look>` of the background on show.
LOOKS = [("Town", (town_enemy, town_trap, town_wall)),
         ("Pier", (pier_enemy, pier_trap, pier_wall)),
         ("City", (city_enemy, city_trap, city_wall))]


def build(out):
    for look, draws in LOOKS:
        sheet = out.sheet(f"Sprites/Stage/Obstacles_{look}", pixels_per_unit=PPU)
        for (name, states, cell, pivot), draw in zip(KINDS, draws):
            controller = {"default": states[0][0], "states": []}
            for state, length, loop, count in states:
                frames = []
                for i in range(count):
                    sprite = f"Sprites/Stage/{look}/{name}_{state}_{i}"
                    frame = sheet.add(sprite, draw(state, i / count), cell, pivot)
                    if look == LOOKS[0][0] and state == states[0][0] and i == 0:
                        sheet.alias(f"Sprites/{name}", frame)  # the template's own sprite
                    frames.append(sprite)
                s = {"name": state, "length": length}
                if loop:
                    s["loop"] = True
                s["frames"] = frames
                controller["states"].append(s)
            out.json(f"Animators/{name}_{look}.controller.json", controller)
        sheet.build()
    sheet = out.sheet("Sprites/Stage/Props", pixels_per_unit=PPU)
    sheet.add("Sprites/Stage/TrapBurst", trap_burst(), (200, 200), (0.5, 0.5))
    sheet.add("Sprites/Stage/Health", health(), (140, 130), (0.5, 0.5))
    sheet.add("Sprites/Stage/Beam", beam(), (120, 320), (0.5, 20 / 320))
    # the fan, who runs in beside the player and takes the photo
    fan_states = []
    for state, length, loop, count in (("ninjarun", 0.4, True, 8), ("ninjagood", 1.0, False, 4)):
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
    # The verdicts: a pop with an overshoot, then a drift upwards while fading, so when the next verdict comes on
    # the next beat the last one has made room. Drawn whole: the cell holds the burst at its biggest and the rise.
    # The state lasts as long as the pop-up's DestroyObject delay, which takes it back to the pool.
    steps = [(0.55, 0.9, 0), (1.18, 1.0, 0), (0.96, 1.0, 0), (1.0, 1.0, 0),
             (1.0, 0.85, -14), (1.0, 0.65, -30), (0.98, 0.4, -48), (0.96, 0.15, -68)]
    # The word stands LIFT pixels over the spot the stage gives it, so the burst at its biggest clears the
    # character's head instead of covering the move being judged.
    cell, below, lift = (380, 470), 172, 48  # pixels under the pivot, the spot
    for word in VERDICTS:
        frames = []
        for i, (scale, alpha, rise) in enumerate(steps):
            sprite = f"Sprites/Stage/{word}_{i}"
            frame = sheet.add(sprite, group(popup(word, scale, alpha), 0, rise - lift), cell, (0.5, below / cell[1]))
            if i == 3:
                sheet.alias(f"Sprites/{word}", frame)
            frames.append(sprite)
        out.json(f"Animators/PopUp{word}.controller.json",
                 {"default": "pop", "states": [{"name": "pop", "length": 0.6, "frames": frames}]})
    sheet.add("Sprites/Stage/PhotoBack", photo_back(), WINDOW, (0.5, 0.5))
    # the window sits 20 px below the frame's top edge; the pivot is the window's centre
    sheet.add("Sprites/Stage/PhotoFrame", group(photo_frame(), 0, (PHOTO[1] - WINDOW[1] - 40) / 2), PHOTO, (0.5, 0.5 + (PHOTO[1] - WINDOW[1] - 40) / 2 / PHOTO[1]))
    sheet.build()
