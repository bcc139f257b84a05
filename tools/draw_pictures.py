#!/usr/bin/env python3
"""Draws every default picture under image/.

The amplifier's pictures (backgrounds, the accent dot, the volume digits, the
indicator icons and the meter bars) and the remote-control pictures of the
settings editor are all drawn here, so they can be changed and drawn again.

Needs Pillow, numpy and the DejaVu fonts (Debian: python3-pil,
python3-numpy, fonts-dejavu-core).
Run from anywhere:

    /usr/bin/python3 tools/draw_pictures.py            # writes image/ in the tree
    /usr/bin/python3 tools/draw_pictures.py --out DIR  # writes DIR/image/...

The build and the tests never run it; its output is committed with it.

Everything the amplifier draws over a background is an opaque rectangle (the
display has no transparency), so glyphs and icons sit on pure black and the
backgrounds keep pure black wherever the default layout puts an item.
"""

import argparse
import math
import os

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# One family throughout: DejaVu Sans, in its condensed and regular cuts.
FONTS = {
    "digits": "DejaVuSansCondensed.ttf",
    "label": "DejaVuSans-Bold.ttf",
    "labelc": "DejaVuSansCondensed-Bold.ttf",
    "light": "DejaVuSans-ExtraLight.ttf",
    "book": "DejaVuSans.ttf",
}

BLACK = (0, 0, 0)
WHITE = (238, 241, 245)
DIM = (112, 124, 140)
FAINT = (38, 46, 58)
ACCENT = (96, 178, 232)
GREEN = (84, 204, 120)
AMBER = (242, 178, 52)
RED = (234, 70, 58)

SUFFIXES = (".bmp", ".gif", ".jpg", ".png")

SS = 4  # supersampling factor for shapes


def font(kind, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, FONTS[kind]), size)


# ---------------------------------------------------------------------------
# Saving


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img = img.convert("RGB")
    ext = os.path.splitext(path)[1].lower()
    if ext == ".jpg":
        # Full quality without chroma subsampling: the display shows every
        # dot, and a subsampled edge would tint the black around it.
        img.save(path, "JPEG", quality=100, subsampling=0, optimize=True)
    elif ext == ".gif":
        # An adaptive palette keeps pure black exactly black.
        img.convert("P", palette=Image.ADAPTIVE, colors=255).save(path, "GIF")
    elif ext == ".bmp":
        img.save(path, "BMP")
    else:
        img.save(path, "PNG", optimize=True)


def save_all_formats(img, base):
    for ext in SUFFIXES:
        save(img, base + ext)


# ---------------------------------------------------------------------------
# Small drawing helpers


def text_width(fnt, text):
    left, _, right, _ = fnt.getbbox(text)
    return right - left


def draw_text(draw, xy, text, fnt, fill, spacing=0):
    """Text with its ink's left edge at x and its baseline at y."""
    x, y = xy
    for ch in text:
        left = fnt.getbbox(ch)[0]
        draw.text((x - left, y), ch, font=fnt, fill=fill, anchor="ls")
        x += text_width(fnt, ch) + spacing if spacing else fnt.getlength(ch)
    return x


def spaced_width(fnt, text, spacing):
    return sum(text_width(fnt, ch) for ch in text) + spacing * (len(text) - 1)


def supersampled(size, painter, bg=BLACK):
    """Paints at SS times the size with painter(draw, s) and scales down."""
    w, h = size
    big = Image.new("RGBA" if len(bg) == 4 else "RGB", (w * SS, h * SS), bg)
    painter(ImageDraw.Draw(big), SS)
    return big.resize((w, h), Image.LANCZOS)


def fade_line(img, y, x0, x1, colour):
    """A one-dot rule that fades out towards both ends."""
    px = img.load()
    n = x1 - x0
    for i in range(n + 1):
        t = i / n
        a = min(1.0, math.sin(math.pi * t) * 1.6)
        px[x0 + i, y] = tuple(int(c * a) for c in colour)


# ---------------------------------------------------------------------------
# Volume digits


class GlyphSet:
    """13 glyphs on a common line box, so that each glyph centred on its own
    (as the amplifier draws them) still sits on one baseline."""

    def __init__(self, digit_size, unit_size, height, digit_colour, unit_colour):
        self.digits = font("digits", digit_size)
        self.unit = font("labelc", unit_size)
        self.height = height
        self.digit_colour = digit_colour
        self.unit_colour = unit_colour
        _, top, _, bottom = self.digits.getbbox("0123456789", anchor="ls")
        self.cap = -top
        # Baseline placed so the figures are centred in the line box.
        self.baseline = (height + self.cap) // 2
        # Tabular figures: every digit gets the width of the widest, so the
        # figure does not jitter while the volume changes.
        self.digit_width = max(text_width(self.digits, d) for d in "0123456789")

    def _canvas(self, width):
        return Image.new("RGB", (width, self.height), BLACK)

    def digit(self, d):
        img = self._canvas(self.digit_width)
        draw = ImageDraw.Draw(img)
        w = text_width(self.digits, d)
        left = self.digits.getbbox(d)[0]
        x = (self.digit_width - w) // 2 - left
        draw.text((x, self.baseline), d, font=self.digits, fill=self.digit_colour, anchor="ls")
        return img

    def minus(self):
        # A drawn bar rather than the font's hyphen: as long as a figure's
        # stroke is thick and centred on the figures' middle.
        stroke = max(1, round(self.cap * 0.11))
        length = round(self.digit_width * 0.62)
        img = self._canvas(length)
        mid = self.baseline - self.cap / 2
        top = round(mid - stroke / 2)
        ImageDraw.Draw(img).rectangle([0, top, length - 1, top + stroke - 1],
                                      fill=self.digit_colour)
        return img

    def db(self):
        w = text_width(self.unit, "dB")
        img = self._canvas(w + 1)
        left = self.unit.getbbox("dB")[0]
        ImageDraw.Draw(img).text((-left, self.baseline), "dB", font=self.unit,
                                 fill=self.unit_colour, anchor="ls")
        return img

    def infinity(self, width):
        # The font's infinity is small beside the figures; draw a lemniscate
        # at the figures' stroke weight, as wide as asked and centred on the
        # figures' middle.
        cap = self.cap
        stroke = max(1.2, cap * 0.12)

        def paint(draw, s):
            cx = width / 2 * s
            cy = (self.baseline - cap / 2) * s
            a = (width / 2 - stroke / 2 - 0.5) * s
            r = stroke / 2 * s
            steps = 720
            for k in range(steps):
                t = 2 * math.pi * k / steps
                d = 1 + math.sin(t) ** 2
                x = cx + a * math.cos(t) / d
                y = cy + a * 1.25 * math.sin(t) * math.cos(t) / d
                draw.ellipse([x - r, y - r, x + r, y + r], fill=self.digit_colour)

        return supersampled((width, self.height), paint)

    def all(self, infinity_width):
        glyphs = [self.digit(str(d)) for d in range(10)]
        glyphs.append(self.minus())
        glyphs.append(self.db())
        glyphs.append(self.infinity(infinity_width))
        return glyphs


GLYPH_NAMES = [str(d) for d in range(10)] + ["-", "db", "infinity"]


def draw_glyphs(root):
    small = GlyphSet(digit_size=19, unit_size=10, height=18, digit_colour=WHITE,
                     unit_colour=ACCENT)
    large = GlyphSet(digit_size=50, unit_size=19, height=40, digit_colour=WHITE,
                     unit_colour=ACCENT)
    sets = (("S", small.all(22), (24, 24), (36, 24)), ("L", large.all(54), (64, 64), (64, 64)))
    for prefix, glyphs, digit_max, wide_max in sets:
        for i, g in enumerate(glyphs):
            limit = digit_max if i <= 10 else wide_max
            assert g.width <= limit[0] and g.height <= limit[1], (prefix, i, g.size)
            save_all_formats(g, os.path.join(root, "amp", "num", prefix + GLYPH_NAMES[i]))


# ---------------------------------------------------------------------------
# Indicator icons: all 12 dots high, on black.

ICON_H = 12


def text_icon(text, colour, kind="labelc", size=11, pad=0):
    fnt = font(kind, size)
    w = text_width(fnt, text) + 2 * pad
    img = Image.new("RGB", (w, ICON_H), BLACK)
    left = fnt.getbbox(text)[0]
    ImageDraw.Draw(img).text((pad - left, 10), text, font=fnt, fill=colour, anchor="ls")
    return img


def pill_icon(text, outline, text_colour, filled=False):
    fnt = font("labelc", 9)
    tw = text_width(fnt, text)
    w = tw + 8
    left = fnt.getbbox(text)[0]

    def paint(draw, s):
        box = [0.5 * s, 0.5 * s, (w - 0.5) * s, (ICON_H - 0.5) * s]
        if filled:
            draw.rounded_rectangle(box, radius=3 * s, fill=outline)
        else:
            draw.rounded_rectangle(box, radius=3 * s, outline=outline, width=s)

    img = supersampled((w, ICON_H), paint)
    ImageDraw.Draw(img).text((4 - left, 9), text, font=fnt, fill=text_colour, anchor="ls")
    return img


def lamp_icon(text, lamp, text_colour, symbol="dot"):
    fnt = font("labelc", 9)
    tw = text_width(fnt, text)
    w = 9 + tw
    left = fnt.getbbox(text)[0]

    def paint(draw, s):
        if symbol == "dot":
            draw.ellipse([0.5 * s, 3 * s, 6.5 * s, 9 * s], fill=lamp)
        elif symbol == "arrow":
            draw.polygon([(0.5 * s, 6 * s), (6.5 * s, 6 * s), (3.5 * s, 10 * s)], fill=lamp)
            draw.rectangle([2.5 * s, 2 * s, 4.5 * s, 6.5 * s], fill=lamp)
        elif symbol == "ring":
            draw.ellipse([0.5 * s, 3 * s, 6.5 * s, 9 * s], outline=lamp, width=s)

    img = supersampled((w, ICON_H), paint)
    ImageDraw.Draw(img).text((9 - left, 9), text, font=fnt, fill=text_colour, anchor="ls")
    return img


ICONS = {
    "44.1": lambda: text_icon("44.1", WHITE),
    "88.2": lambda: text_icon("88.2", WHITE),
    "176.4": lambda: text_icon("176.4", WHITE),
    "48": lambda: text_icon("48", WHITE),
    "96": lambda: text_icon("96", WHITE),
    "192": lambda: text_icon("192", WHITE),
    "kHz": lambda: text_icon("kHz", DIM, kind="labelc", size=10),
    "USB": lambda: pill_icon("USB", ACCENT, WHITE),
    "SPDIF": lambda: pill_icon("S/PDIF", ACCENT, WHITE),
    "ANALOG": lambda: pill_icon("ANALOG", ACCENT, WHITE),
    "normal": lambda: lamp_icon("OK", (40, 110, 64), DIM),
    "overcurr": lambda: pill_icon("OVER", RED, WHITE, filled=True),
    "online": lambda: lamp_icon("LINK", GREEN, WHITE),
    "download": lambda: lamp_icon("LOAD", AMBER, AMBER, symbol="arrow"),
    "offline": lambda: lamp_icon("OFF", RED, DIM, symbol="ring"),
}


def draw_icons(root):
    for name, make in ICONS.items():
        img = make()
        assert img.width <= 64 and img.height <= 24, (name, img.size)
        save_all_formats(img, os.path.join(root, "amp", "icons", name))


def draw_accent(root):
    def paint(draw, s):
        draw.ellipse([0.6 * s, 0.6 * s, 7.4 * s, 7.4 * s], fill=(255, 255, 255))

    save(supersampled((8, 8), paint), os.path.join(root, "amp", "icons", "WHITE DOT.jpg"))


# ---------------------------------------------------------------------------
# Meter bars: every column one colour, so any bar thickness repeats cleanly.


def meter_colour(db):
    """Green up to -18 dB, through amber, red above 0 dB."""
    stops = [(-120, (40, 150, 90)), (-18, (84, 204, 120)), (-8, (242, 178, 52)),
             (0, (242, 150, 40)), (1, (234, 70, 58)), (10, (234, 70, 58))]
    for (d0, c0), (d1, c1) in zip(stops, stops[1:]):
        if db <= d1:
            t = 0 if d1 == d0 else max(0.0, min(1.0, (db - d0) / (d1 - d0)))
            return tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))
    return stops[-1][1]


def meter_bar(length, segment):
    img = Image.new("RGB", (length, 8), BLACK)
    px = img.load()
    for i in range(length):
        # Column i lights at level i * 130 / length on the 0..130 scale.
        db = i * 130 / length - 120
        lit = (i % segment) != segment - 1
        colour = meter_colour(db) if lit else BLACK
        for y in range(8):
            px[i, y] = colour
    return img


# The default layout's vertical meters: centred on row 128 - 54 = 74, beside
# the frequency and input indicators, which reach down to row 15. A turned bar
# of length L covers rows 74 - L/2 + 1 to 74 + L/2 - 1, so 106 ends on row 126
# above the bottom edge and starts on row 22, clear of the indicators.
VERTICAL_METER_CENTRE_ROW = 74
VERTICAL_METER_LENGTH = 106


def draw_meters(root):
    save(meter_bar(160, 4), os.path.join(root, "amp", "meter", "meterbarH.bmp"))
    save(meter_bar(VERTICAL_METER_LENGTH, 4), os.path.join(root, "amp", "meter", "meterbarV.bmp"))


# ---------------------------------------------------------------------------
# Backgrounds, 160 x 128


def wordmark(draw, centre_x, baseline, size, colour, spacing):
    fnt = font("light", size)
    w = spaced_width(fnt, "VARNEL", spacing)
    draw_text(draw, (centre_x - w // 2, baseline), "VARNEL", fnt, colour, spacing)


def small_caps_line(draw, centre_x, baseline, text, colour, size=8, spacing=2):
    fnt = font("book", size)
    w = spaced_width(fnt, text, spacing)
    draw_text(draw, (centre_x - w // 2, baseline), text, fnt, colour, spacing)


def draw_startup(root):
    img = Image.new("RGB", (160, 128), BLACK)
    draw = ImageDraw.Draw(img)
    wordmark(draw, 80, 58, 22, WHITE, 4)
    fade_line(img, 66, 30, 130, ACCENT)
    small_caps_line(draw, 80, 79, "USB DAC  AMPLIFIER", DIM)
    save(img, os.path.join(root, "amp", "startup.jpg"))


def meter_ticks(draw, x, toward):
    """Scale marks beside the default vertical meter, on the row just above
    the first one lit at each level."""
    bar = VERTICAL_METER_LENGTH
    top = VERTICAL_METER_CENTRE_ROW - bar // 2
    for db in (0, -20, -40, -60, -80):
        row = top + (10 - db) * bar // 130
        mark = 3 if db == 0 else 2
        colour = DIM if db == 0 else FAINT
        x1 = x + toward * (mark - 1)
        draw.line([(min(x, x1), row), (max(x, x1), row)], fill=colour)


def draw_operation(root):
    img = Image.new("RGB", (160, 128), BLACK)
    draw = ImageDraw.Draw(img)
    fade_line(img, 23, 24, 136, FAINT)
    wordmark(draw, 80, 62, 15, (86, 96, 110), 3)
    small_caps_line(draw, 80, 74, "USB DAC  AMPLIFIER", (58, 66, 78), size=7, spacing=2)
    fade_line(img, 88, 34, 126, FAINT)
    meter_ticks(draw, 19, 1)
    meter_ticks(draw, 140, -1)
    save(img, os.path.join(root, "amp", "operate.gif"))


def draw_change(root):
    img = Image.new("RGB", (160, 128), BLACK)
    draw = ImageDraw.Draw(img)
    fade_line(img, 23, 16, 144, FAINT)
    small_caps_line(draw, 80, 34, "VOLUME", DIM, size=7, spacing=3)
    fade_line(img, 98, 16, 144, FAINT)
    save(img, os.path.join(root, "amp", "change.jpg"))


# ---------------------------------------------------------------------------
# Remote control: its key icons for the editor and a picture of the handset.

KEY_SYMBOLS = ["power", "display", "jacket", "input", "left", "right", "mute", "plus", "minus",
               "headphone", "up", "down"]


def paint_symbol(draw, kind, cx, cy, r, colour, s):
    """A key symbol centred on (cx, cy) within radius r, line width s."""
    w = max(1, round(s * 1.2))
    if kind == "power":
        draw.arc([cx - r, cy - r, cx + r, cy + r], start=-60, end=240, fill=RED, width=w)
        draw.line([cx, cy - r * 1.15, cx, cy - r * 0.1], fill=RED, width=w)
    elif kind == "display":
        draw.rectangle([cx - r, cy - r * 0.7, cx + r, cy + r * 0.5], outline=colour, width=w)
        draw.line([cx - r * 0.5, cy + r * 0.85, cx + r * 0.5, cy + r * 0.85], fill=colour, width=w)
    elif kind == "jacket":
        draw.rectangle([cx - r, cy - r, cx + r, cy + r], outline=colour, width=w)
        draw.ellipse([cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55], outline=colour,
                     width=w)
        draw.ellipse([cx - r * 0.12, cy - r * 0.12, cx + r * 0.12, cy + r * 0.12], fill=colour)
    elif kind == "input":
        draw.line([cx - r, cy, cx + r * 0.3, cy], fill=colour, width=w)
        draw.polygon([(cx + r * 0.5, cy), (cx, cy - r * 0.45), (cx, cy + r * 0.45)], fill=colour)
        draw.line([cx + r * 0.8, cy - r, cx + r * 0.8, cy + r], fill=colour, width=w)
    elif kind in ("left", "right", "up", "down"):
        pts = {"left": [(1, -1), (1, 1), (-0.9, 0)], "right": [(-1, -1), (-1, 1), (0.9, 0)],
               "up": [(-1, 0.8), (1, 0.8), (0, -0.9)], "down": [(-1, -0.8), (1, -0.8), (0, 0.9)]}
        draw.polygon([(cx + px * r * 0.8, cy + py * r * 0.8) for px, py in pts[kind]], fill=colour)
    elif kind == "mute":
        draw.polygon([(cx - r, cy - r * 0.35), (cx - r * 0.45, cy - r * 0.35), (cx, cy - r * 0.8),
                      (cx, cy + r * 0.8), (cx - r * 0.45, cy + r * 0.35), (cx - r, cy + r * 0.35)],
                     fill=colour)
        draw.line([cx + r * 0.3, cy - r * 0.4, cx + r, cy + r * 0.4], fill=colour, width=w)
        draw.line([cx + r * 0.3, cy + r * 0.4, cx + r, cy - r * 0.4], fill=colour, width=w)
    elif kind in ("plus", "minus"):
        draw.line([cx - r * 0.8, cy, cx + r * 0.8, cy], fill=colour, width=w + s // 2)
        if kind == "plus":
            draw.line([cx, cy - r * 0.8, cx, cy + r * 0.8], fill=colour, width=w + s // 2)
    elif kind == "headphone":
        draw.arc([cx - r * 0.85, cy - r, cx + r * 0.85, cy + r * 0.7], start=180, end=360,
                 fill=colour, width=w)
        draw.rounded_rectangle([cx - r * 0.95, cy - r * 0.1, cx - r * 0.5, cy + r * 0.85],
                               radius=s, fill=colour)
        draw.rounded_rectangle([cx + r * 0.5, cy - r * 0.1, cx + r * 0.95, cy + r * 0.85],
                               radius=s, fill=colour)


KEY_FACE = (58, 62, 70)
KEY_EDGE = (92, 98, 108)
KEY_SYMBOL = (226, 230, 236)


def key_icon(kind, size=28, bg=(0, 0, 0, 0)):
    def paint(draw, s):
        d = size * s
        draw.ellipse([s, s, d - s, d - s], fill=KEY_FACE, outline=KEY_EDGE, width=s)
        paint_symbol(draw, kind, d / 2, d / 2, d * 0.22, KEY_SYMBOL, s)

    return supersampled((size, size), paint, bg=bg)


def draw_remote_keys(root):
    # The editor shows these on its own window colour: keep their corners
    # transparent.
    for n, kind in enumerate(KEY_SYMBOLS, start=1):
        path = os.path.join(root, "amp", "remocon", "B%x.png" % n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        key_icon(kind).save(path, "PNG", optimize=True)


def draw_remote_body(root):
    w, h = 132, 340
    page = (240, 240, 240)

    def paint(draw, s):
        body = [14 * s, 8 * s, (w - 14) * s, (h - 8) * s]
        draw.rounded_rectangle([b + 2 * s for b in body], radius=20 * s, fill=(214, 214, 214))
        draw.rounded_rectangle(body, radius=20 * s, fill=(34, 37, 42), outline=(70, 75, 84),
                               width=s)
        # infrared window
        draw.rounded_rectangle([48 * s, 16 * s, (w - 48) * s, 24 * s], radius=4 * s,
                               fill=(60, 18, 22))

    img = supersampled((w, h), paint, bg=page)
    # Keys in three columns, four rows, in the order B1 to Bc.
    for n, kind in enumerate(KEY_SYMBOLS):
        col, row = n % 3, n // 3
        cx = 38 + col * 28
        cy = 56 + row * 40
        key = key_icon(kind, 24, bg=(34, 37, 42))
        img.paste(key, (cx - 12, cy - 12))
    draw = ImageDraw.Draw(img)
    wordmark(draw, w // 2, 300, 13, (200, 204, 210), 3)
    save(img, os.path.join(root, "remocon", "body.jpg"))


# ---------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, ".."),
                        help="folder that receives image/ (default: the source tree)")
    args = parser.parse_args()
    root = os.path.join(os.path.abspath(args.out), "image")
    draw_startup(root)
    draw_operation(root)
    draw_change(root)
    draw_accent(root)
    draw_glyphs(root)
    draw_icons(root)
    draw_meters(root)
    draw_remote_keys(root)
    draw_remote_body(root)
    # The PC front panel's pictures have a generator of their own.
    import draw_panel_pictures
    draw_panel_pictures.draw_all(os.path.abspath(args.out))
    print("pictures written under", root)


if __name__ == "__main__":
    main()
