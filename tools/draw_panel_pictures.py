#!/usr/bin/env python3
"""Draws the PC front panel's pictures under image/pc/.

The front panel window shows "main.png", a photograph-like front view of the
amplifier, and draws three small pictures over it: the fader cap
"VOLUME_BUTTON.bmp" on the volume track and the mute button in its two
states, "MUTE_ON.bmp" and "MUTE_OFF.bmp". "Main.bmp" is the same front view,
the PC settings' default panel picture.

The window puts those pictures at fixed points, so the front view is drawn
around them:

    power switch centre    (102, 141)
    volume track           (858, 27) loudest to (858, 139) quietest; the cap's
                           top-left corner is (858 - w/2, track y + h/2)
    mute reference         (924, 141); the button's top-left corner is
                           (924 - w/2, 141 + h/2 - 34)

Pure blue, RGB (0, 0, 255), is transparent in every PC picture: the front
view uses it only outside its rounded corners, the cap and the button only
around their shapes. Nothing else may be pure blue, and edges never blend
into it.

Needs Pillow, numpy and the DejaVu fonts (Debian: python3-pil python3-numpy
fonts-dejavu-core). Run from anywhere:

    /usr/bin/python3 tools/draw_panel_pictures.py            # writes image/pc
    /usr/bin/python3 tools/draw_panel_pictures.py --out DIR  # writes DIR/image/pc
"""

import argparse
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
KEY = (0, 0, 255)

WIDTH, HEIGHT = 1000, 200
POWER = (102, 141)
TRACK_X, TRACK_TOP, TRACK_BOTTOM = 858, 27, 139
MUTE = (924, 141)
CAP = (34, 22)  # fader cap: fits the track's repaint area (36 x 146)
BUTTON = (40, 70)  # mute picture: the button is its upper 35 rows
# The range of the default amp settings: +10.00 dB at the top, -96.50 dB at
# the bottom (hundredths of a dB).
UPPER, LOWER = 1000, -9650

SS = 4  # supersampling for shapes


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def track_y(volume):
    v = max(LOWER, min(UPPER, volume))
    return TRACK_TOP + int((v - UPPER) * (TRACK_TOP - TRACK_BOTTOM) / (UPPER - LOWER))


def cap_centre_y(volume):
    return track_y(volume) + CAP[1] // 2 + CAP[1] // 2


# ---------------------------------------------------------------------------
# Surfaces


def brushed(w, h, base, seed, streak=0.06, grain=5.0):
    """Brushed metal: fine horizontal streaks over a base colour."""
    rng = np.random.default_rng(seed)
    noise = rng.normal(0.0, 1.0, (h, w * 2 + 64))
    # Long horizontal blur makes the streaks.
    kernel = np.ones(48) / 48.0
    rows = np.array([np.convolve(r, kernel, mode="same") for r in noise])[:, 32:32 + w]
    rows = rows / (rows.std() + 1e-9)
    fine = rng.normal(0.0, 1.0, (h, w)) * 0.35
    tex = (rows * (1 - streak) + fine) * grain
    img = np.empty((h, w, 3), dtype=np.float64)
    for c in range(3):
        img[:, :, c] = base[c] + tex
    return img


def vertical_light(h, top, bottom):
    """Per-row brightness factor from top to bottom."""
    t = np.linspace(0.0, 1.0, h)[:, None]
    return top + (bottom - top) * t


def coverage(w, h, draw_fn):
    """Antialiased coverage (0..1) of shapes drawn by draw_fn at SS scale."""
    big = Image.new("L", (w * SS, h * SS), 0)
    draw_fn(ImageDraw.Draw(big), SS)
    small = big.resize((w, h), Image.LANCZOS)
    return np.asarray(small, dtype=np.float64) / 255.0


def blend(img, cov, colour, alpha=1.0):
    a = (cov * alpha)[:, :, None]
    img[:] = img * (1 - a) + np.array(colour, dtype=np.float64) * a


def add(img, cov, amount):
    img[:] = img + (cov * amount)[:, :, None]


def text_coverage(w, h, xy, text, fnt, anchor="la"):
    def d(draw, s):
        big_font = ImageFont.truetype(fnt.path, fnt.size * s)
        draw.text((xy[0] * s, xy[1] * s), text, fill=255, font=big_font, anchor=anchor)

    return coverage(w, h, d)


def engrave(img, xy, text, fnt, colour=(150, 156, 164), anchor="la", depth=1.0):
    """Laser-etched lettering: light fill with a dark lip above."""
    h, w = img.shape[:2]
    cov = text_coverage(w, h, xy, text, fnt, anchor)
    shadow = np.roll(cov, -1, axis=0)
    add(img, shadow, -28 * depth)
    blend(img, cov, colour, 0.92)


def finish(img):
    return np.clip(img, 0, 255).round().astype(np.uint8)


def key_out(arr, inside):
    """Pure blue where `inside` is False; nothing else may be pure blue."""
    out = arr.copy()
    blue = (out[:, :, 0] == 0) & (out[:, :, 1] == 0) & (out[:, :, 2] == 255)
    out[blue & inside] = (0, 0, 254)
    out[~inside] = KEY
    return out


# ---------------------------------------------------------------------------
# The front view


def rounded(x0, y0, x1, y1, r):
    def d(draw, s):
        draw.rounded_rectangle((x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), radius=r * s, fill=255)

    return d


def ellipse(cx, cy, rx, ry=None):
    ry = rx if ry is None else ry

    def d(draw, s):
        draw.ellipse(((cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s), fill=255)

    return d


def draw_front():
    w, h = WIDTH, HEIGHT
    radius = 16

    # Body: dark anodised, brushed, lit from above.
    img = brushed(w, h, (58, 60, 64), seed=7, grain=4.2)
    img *= vertical_light(h, 1.16, 0.80)[:, :, None]
    # A soft falloff towards both ends, as a photograph of a wide panel has.
    xs = np.linspace(-1.0, 1.0, w)[None, :]
    img *= (1.0 - 0.10 * xs ** 2)[:, :, None]

    outline = coverage(w, h, rounded(0, 0, w, h, radius))
    inner = coverage(w, h, rounded(3, 3, w - 3, h - 3, radius - 3))
    # Chamfer: a bright upper edge, a dark lower one.
    rim = np.clip(outline - inner, 0, 1)
    ys = np.linspace(0, 1, h)[:, None] * np.ones((1, w))
    add(img, rim * (ys < 0.5), 55)
    add(img, rim * (ys >= 0.5), -40)
    # A hairline of light just inside the chamfer.
    hair = np.clip(inner - coverage(w, h, rounded(4, 4, w - 4, h - 4, radius - 4)), 0, 1)
    add(img, hair * (ys < 0.5), 22)

    # Darker end cheeks with fine vertical grooves.
    for x0, x1 in ((0, 26), (w - 26, w)):
        cheek = coverage(w, h, rounded(x0, 0, x1, h, radius)) * inner
        img[:] = img * (1 - 0.30 * cheek[:, :, None])
        for gx in range(x0 + 6, x1 - 4, 4):
            groove = coverage(w, h, lambda d, s, gx=gx: d.rectangle(
                (gx * s, 14 * s, (gx + 1) * s, (h - 14) * s), fill=255))
            add(img, groove * cheek, -18)
            add(img, np.roll(groove, 1, axis=1) * cheek, 10)
    seam_l = coverage(w, h, lambda d, s: d.rectangle((26 * s, 6 * s, 27 * s, (h - 6) * s), fill=255))
    seam_r = coverage(w, h, lambda d, s: d.rectangle(((w - 27) * s, 6 * s, (w - 26) * s, (h - 6) * s), fill=255))
    add(img, seam_l + seam_r, -35)
    add(img, np.roll(seam_l + seam_r, 1, axis=1), 14)

    draw_branding(img)
    draw_power(img)
    draw_phones(img)
    draw_display(img)
    draw_fader(img)
    draw_mute_bezel(img)
    draw_status(img)

    arr = finish(img)
    return key_out(arr, outline >= 0.5)


def draw_branding(img):
    engrave(img, (44, 26), "VARNEL", font("DejaVuSans-Bold.ttf", 19), (196, 200, 206))
    engrave(img, (45, 50), "UD-1  USB DAC \u00b7 HEADPHONE AMPLIFIER",
            font("DejaVuSansCondensed.ttf", 9), (138, 144, 152))


def draw_power(img):
    h, w = img.shape[:2]
    cx, cy = POWER
    engrave(img, (cx, cy - 30), "POWER", font("DejaVuSansCondensed-Bold.ttf", 8),
            (150, 156, 164), anchor="mb")
    # Recess, then a polished ring, then the button face.
    add(img, coverage(w, h, ellipse(cx, cy + 1, 19)), -46)
    ring = coverage(w, h, ellipse(cx, cy, 17)) - coverage(w, h, ellipse(cx, cy, 14))
    ys = (np.arange(h)[:, None] - cy) / 17.0
    blend(img, np.clip(ring, 0, 1), (160, 164, 170), 0.9)
    add(img, np.clip(ring, 0, 1) * np.clip(-ys, 0, 1), 50)
    face = coverage(w, h, ellipse(cx, cy, 14))
    disc = brushed(w, h, (70, 72, 77), seed=11, grain=3.0)
    yy, xx = np.mgrid[0:h, 0:w]
    dome = np.clip(1.0 - ((xx - cx + 4) ** 2 + (yy - cy + 5) ** 2) / (22.0 ** 2), 0, 1)
    disc += (dome * 34)[:, :, None]
    img[:] = img * (1 - face[:, :, None]) + disc * face[:, :, None]
    # The standby symbol, etched.
    sym = coverage(w, h, lambda d, s: (
        d.arc(((cx - 6) * s, (cy - 5) * s, (cx + 6) * s, (cy + 7) * s), 300, 240,
              fill=255, width=int(1.6 * s)),
        d.line((cx * s, (cy - 7) * s, cx * s, (cy + 1) * s), fill=255, width=int(1.6 * s))))
    blend(img, sym, (176, 182, 190), 0.85)
    # Standby lamp: a tiny amber dot beside the switch.
    lamp = coverage(w, h, ellipse(cx + 26, cy - 12, 2.2))
    glow = coverage(w, h, ellipse(cx + 26, cy - 12, 5))
    add(img, glow, 10)
    blend(img, lamp, (255, 176, 64), 1.0)


def draw_phones(img):
    h, w = img.shape[:2]
    cx, cy = 186, 141
    engrave(img, (cx, cy - 30), "PHONES", font("DejaVuSansCondensed-Bold.ttf", 8),
            (150, 156, 164), anchor="mb")
    nut = coverage(w, h, ellipse(cx, cy, 15))
    blend(img, nut, (150, 154, 160), 1.0)
    ys = (np.arange(h)[:, None] - cy) / 15.0
    add(img, nut * np.clip(-ys, 0, 1), 50)
    add(img, nut * np.clip(ys, 0, 1), -45)
    inner = coverage(w, h, ellipse(cx, cy, 10))
    blend(img, inner, (92, 96, 102), 1.0)
    hole = coverage(w, h, ellipse(cx, cy, 6.5))
    blend(img, hole, (8, 8, 10), 1.0)
    add(img, coverage(w, h, ellipse(cx - 1.5, cy - 2, 2.0)) * hole, 12)
    engrave(img, (cx, cy + 30), "6.35 mm", font("DejaVuSansCondensed.ttf", 8),
            (120, 126, 134), anchor="mt")


def draw_display(img):
    h, w = img.shape[:2]
    x0, y0, x1, y1 = 282, 30, 742, 170
    # Bezel recess round a smoked glass window.
    add(img, coverage(w, h, rounded(x0 - 4, y0 - 4, x1 + 4, y1 + 4, 10)), -30)
    lip = coverage(w, h, rounded(x0 - 4, y0 - 3, x1 + 4, y1 + 5, 10)) - \
        coverage(w, h, rounded(x0 - 4, y0 - 4, x1 + 4, y1 + 4, 10))
    add(img, np.clip(lip, 0, 1), 30)
    glass = coverage(w, h, rounded(x0, y0, x1, y1, 7))
    base = np.zeros((h, w, 3))
    base[:, :] = (9, 10, 13)
    img[:] = img * (1 - glass[:, :, None]) + base * glass[:, :, None]

    # The OLED behind the glass: 160 x 128 dots shown 1:1, centred left.
    ox, oy = 402, 36
    oled = Image.new("RGB", (160, 128), (0, 0, 0))
    od = ImageDraw.Draw(oled)
    cyan = (110, 200, 236)
    dim = (64, 96, 116)
    # What the amplifier shows while idle: the input and the stream; its
    # volume read-out appears only while the volume changes.
    od.text((80, 50), "USB", font=font("DejaVuSans-Bold.ttf", 30), fill=(232, 240, 246),
            anchor="mm")
    od.text((80, 76), "PCM  96 kHz / 24 bit", font=font("DejaVuSansCondensed.ttf", 9),
            fill=cyan, anchor="mt")
    for row, (label, level) in enumerate((("L", 0.66), ("R", 0.58))):
        y = 96 + row * 12
        od.text((12, y + 4), label, font=font("DejaVuSansCondensed-Bold.ttf", 8),
                fill=dim, anchor="mm")
        for seg in range(24):
            x = 22 + seg * 5
            lit = seg < int(level * 24)
            colour = (84, 204, 120) if seg < 17 else ((242, 178, 52) if seg < 21 else (234, 70, 58))
            od.rectangle((x, y, x + 3, y + 6), fill=colour if lit else (22, 30, 34))
    arr = np.asarray(oled, dtype=np.float64)
    # Slight bloom, as lit OLED dots photograph.
    bloom = np.asarray(oled.filter(ImageFilter.GaussianBlur(1.2)), dtype=np.float64)
    arr = np.maximum(arr, bloom * 0.55)
    region = img[oy:oy + 128, ox:ox + 160]
    img[oy:oy + 128, ox:ox + 160] = np.maximum(region, arr * 0.94)

    # Small legends on the glass edges, as printed on the window.
    engrave(img, (300, 40), "INPUT", font("DejaVuSansCondensed.ttf", 8), (70, 78, 88))
    for i, (label, on) in enumerate((("USB", True), ("S/PDIF", False), ("OPT", False))):
        y = 58 + i * 18
        led = coverage(w, h, ellipse(304, y + 5, 2.6))
        blend(img, led, (96, 190, 255) if on else (30, 36, 44), 1.0)
        if on:
            add(img, coverage(w, h, ellipse(304, y + 5, 6)) * (1 - led), 14)
        engrave(img, (314, y), label, font("DejaVuSansCondensed.ttf", 9),
                (150, 170, 186) if on else (64, 72, 82))
    engrave(img, (724, 40), "FS", font("DejaVuSansCondensed.ttf", 8), (70, 78, 88), anchor="ra")
    for i, (label, on) in enumerate((("44.1", False), ("48", False), ("96", True), ("192", False))):
        y = 56 + i * 16
        led = coverage(w, h, ellipse(728, y + 5, 2.4))
        blend(img, led, (96, 190, 255) if on else (30, 36, 44), 1.0)
        if on:
            add(img, coverage(w, h, ellipse(728, y + 5, 6)) * (1 - led), 14)
        engrave(img, (720, y), label, font("DejaVuSansCondensed.ttf", 9),
                (150, 170, 186) if on else (64, 72, 82), anchor="ra")

    # The glass: a faint diagonal reflection and a bright top edge.
    yy, xx = np.mgrid[0:h, 0:w]
    sheen = np.clip(1.0 - np.abs((xx - x0) * 0.22 + (yy - y0) * 1.0 - 46) / 40.0, 0, 1)
    add(img, glass * sheen * 0.9, 16)
    top = glass * np.clip(1.0 - (yy - y0) / 3.0, 0, 1)
    add(img, top, 26)


def draw_fader(img):
    h, w = img.shape[:2]
    engrave(img, (TRACK_X, 20), "VOLUME", font("DejaVuSansCondensed-Bold.ttf", 8),
            (150, 156, 164), anchor="mb")
    top = cap_centre_y(UPPER) - 6
    bottom = cap_centre_y(LOWER) + 6
    # The slot: a dark groove with a lit lower lip.
    slot = coverage(w, h, rounded(TRACK_X - 3, top, TRACK_X + 3, bottom, 3))
    blend(img, slot, (6, 6, 8), 1.0)
    lip = np.roll(slot, 1, axis=0) - slot
    add(img, np.clip(lip, 0, 1), 40)
    # Scale: ticks on both sides, legends on the left.
    marks = [(1000, "+10"), (0, "0"), (-1000, "10"), (-2000, "20"), (-3000, "30"),
             (-4000, "40"), (-6000, "60"), (-8000, "80"), (-9650, "\u221e")]
    small = font("DejaVuSansCondensed.ttf", 8)
    for volume, label in marks:
        y = cap_centre_y(volume)
        major = label in ("+10", "0", "20", "40", "60", "\u221e")
        length = 7 if major else 4
        for x0 in (TRACK_X - 19 - length + 7, TRACK_X + 19 - 7):
            tick = coverage(w, h, lambda d, s, x0=x0, y=y: d.rectangle(
                (x0 * s, y * s, (x0 + length) * s, (y + 1) * s), fill=255))
            blend(img, tick, (150, 156, 164), 0.9)
        if major:
            engrave(img, (TRACK_X - 22, y + 1), label, small, (150, 156, 164), anchor="rm")
    engrave(img, (TRACK_X + 24, cap_centre_y(UPPER) + 1), "dB", small, (120, 126, 134),
            anchor="lm")


def draw_mute_bezel(img):
    h, w = img.shape[:2]
    cx, top = MUTE[0], MUTE[1] + BUTTON[1] // 2 - 34
    engrave(img, (cx, top - 5), "MUTE", font("DejaVuSansCondensed-Bold.ttf", 8),
            (150, 156, 164), anchor="mb")
    # The recess the button sits in, a little larger than its cap.
    add(img, coverage(w, h, rounded(cx - 20, top - 1, cx + 20, top + 36, 7)), -44)
    lip = coverage(w, h, rounded(cx - 20, top, cx + 20, top + 37, 7)) - \
        coverage(w, h, rounded(cx - 20, top - 1, cx + 20, top + 36, 7))
    add(img, np.clip(lip, 0, 1), 30)


def draw_status(img):
    h, w = img.shape[:2]
    # Remote receiver window and the link lamp, right of the fader.
    x, y = 924, 40
    win = coverage(w, h, rounded(x - 16, y, x + 16, y + 14, 4))
    blend(img, win, (18, 6, 8), 1.0)
    add(img, win * coverage(w, h, rounded(x - 16, y, x + 16, y + 4, 4)), 12)
    engrave(img, (x, y + 20), "IR", font("DejaVuSansCondensed.ttf", 8), (120, 126, 134),
            anchor="mt")
    lamp = coverage(w, h, ellipse(x, y + 52, 2.4))
    blend(img, lamp, (96, 190, 255), 1.0)
    add(img, coverage(w, h, ellipse(x, y + 52, 6)) * (1 - lamp), 12)
    engrave(img, (x, y + 60), "LINK", font("DejaVuSansCondensed.ttf", 8), (120, 126, 134),
            anchor="mt")


# ---------------------------------------------------------------------------
# The fader cap and the mute button


def draw_cap():
    w, h = CAP
    shape = coverage(w, h, rounded(0, 0, w, h, 4))
    img = brushed(w, h, (170, 174, 180), seed=3, grain=3.0)
    ys = np.linspace(0, 1, h)[:, None]
    img *= (1.18 - 0.42 * ys)[:, :, None]
    # Two grip ridges and a white index line across the middle.
    for gy in (5, 16):
        ridge = coverage(w, h, lambda d, s, gy=gy: d.rectangle((3 * s, gy * s, (w - 3) * s, (gy + 1) * s), fill=255))
        add(img, ridge, -40)
        add(img, np.roll(ridge, 1, axis=0), 24)
    index = coverage(w, h, lambda d, s: d.rectangle((2 * s, 10 * s, (w - 2) * s, 12 * s), fill=255))
    blend(img, index, (250, 252, 255), 1.0)
    edge = shape - coverage(w, h, rounded(1, 1, w - 1, h - 1, 3))
    add(img, np.clip(edge, 0, 1), -50)
    return key_out(finish(img), shape >= 0.5)


def draw_button(on):
    w, h = BUTTON
    cap_h = 35
    shape = coverage(w, h, rounded(1, 0, w - 1, cap_h, 6))
    img = brushed(w, h, (78, 80, 86), seed=5, grain=3.0)
    ys = np.linspace(0, 1, h)[:, None]
    img *= (1.30 - 0.70 * np.clip(ys * h / cap_h, 0, 1))[:, :, None]
    edge = shape - coverage(w, h, rounded(2, 1, w - 2, cap_h - 1, 5))
    add(img, np.clip(edge, 0, 1), -40)
    top = coverage(w, h, rounded(2, 1, w - 2, 3, 2))
    add(img, top, 30)
    # The lamp in the cap: red and glowing while muted.
    cx, cy = w // 2, 24
    if on:
        glow = coverage(w, h, ellipse(cx, cy, 9, 5))
        add(img, glow * shape, 26)
        img[:, :, 0] += glow * shape * 40
        lamp = coverage(w, h, rounded(cx - 8, cy - 2, cx + 8, cy + 2, 2))
        blend(img, lamp, (255, 70, 56), 1.0)
        add(img, coverage(w, h, rounded(cx - 6, cy - 2, cx + 6, cy - 1, 1)), 60)
    else:
        lamp = coverage(w, h, rounded(cx - 8, cy - 2, cx + 8, cy + 2, 2))
        blend(img, lamp, (52, 20, 20), 1.0)
    return key_out(finish(img), shape >= 0.5)


# ---------------------------------------------------------------------------


def save(arr, path):
    Image.fromarray(arr, "RGB").save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=root, help="folder that receives image/pc")
    args = parser.parse_args()
    draw_all(args.out)


def draw_all(out):
    """Writes every front panel picture under out/image/pc."""
    folder = os.path.join(out, "image", "pc")
    os.makedirs(folder, exist_ok=True)

    front = draw_front()
    save(front, os.path.join(folder, "main.png"))
    save(front, os.path.join(folder, "Main.bmp"))
    save(draw_cap(), os.path.join(folder, "VOLUME_BUTTON.bmp"))
    save(draw_button(True), os.path.join(folder, "MUTE_ON.bmp"))
    save(draw_button(False), os.path.join(folder, "MUTE_OFF.bmp"))

    # A preview of the assembled panel for looking at, not shipped.
    if os.environ.get("VARNEL_PANEL_PREVIEW"):
        preview = front.copy()
        for pic, (x, y) in ((draw_cap(), (TRACK_X - CAP[0] // 2, track_y(-2000) + CAP[1] // 2)),
                            (draw_button(True), (MUTE[0] - BUTTON[0] // 2,
                                                 MUTE[1] + BUTTON[1] // 2 - 34))):
            ph, pw = pic.shape[:2]
            for r in range(ph):
                for c in range(pw):
                    if y + r < HEIGHT and tuple(pic[r, c]) != KEY:
                        preview[y + r, x + c] = pic[r, c]
        save(preview, os.environ["VARNEL_PANEL_PREVIEW"])


if __name__ == "__main__":
    main()
