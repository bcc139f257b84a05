#!/usr/bin/env python3
"""Draws the application icon: the amplifier's front seen at an angle-free
glance, reduced to what still reads at 48 dots - a dark case, the colour
display with its two level bars and the volume figure, and the big knob.

Writes packaging/icons/hicolor/<N>x<N>/apps/varnel.png for N = 48, 128 and 256,
the sizes desktops look for first. Each size is drawn on its own from a 16x
larger canvas, so the small one keeps crisp edges instead of being a blurred
copy of the large one, and the details too small to read at 48 dots (the
display's text, the knob's scale) are left out there.

Needs Pillow and the DejaVu fonts (Debian: python3-pil fonts-dejavu-core).

    /usr/bin/python3 tools/draw_icon.py            # writes packaging/icons
    /usr/bin/python3 tools/draw_icon.py --out DIR  # writes DIR/icons
"""

import argparse
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SIZES = (48, 128, 256)
SS = 16  # supersampling: every shape is drawn at 16 times the final size


def font(size):
    return ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), size)


def vertical_gradient(size, top, bottom):
    w, h = size
    band = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        band.putpixel((0, y), tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return band.resize((w, h))


def rounded_mask(size, box, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=255)
    return mask


def draw(size):
    """The icon at `size` dots, drawn in a 256-unit design space."""
    big = size * SS
    k = big / 256.0
    detailed = size >= 128

    def u(*values):
        return [round(v * k) for v in values]

    canvas = Image.new("RGBA", (big, big), (0, 0, 0, 0))

    # A soft shadow under the case lifts it off any panel colour.
    shadow = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle(u(14, 58, 242, 222), radius=u(30)[0],
                                             fill=(0, 0, 0, 150))
    shadow = shadow.filter(ImageFilter.GaussianBlur(6 * k))
    canvas.alpha_composite(shadow)

    # The case: brushed dark metal with a lighter top edge.
    case_box = u(12, 44, 244, 212)
    case = vertical_gradient((big, big), (78, 82, 90), (28, 30, 34))
    canvas.paste(case, (0, 0), rounded_mask((big, big), case_box, u(28)[0]))
    d = ImageDraw.Draw(canvas)
    d.rounded_rectangle(case_box, radius=u(28)[0], outline=(12, 13, 15, 255), width=max(1, u(3)[0]))
    d.line(u(40, 49, 216, 49), fill=(150, 156, 166, 255), width=max(1, u(2)[0]))

    # The display: black glass in a thin bezel.
    d.rounded_rectangle(u(30, 72, 152, 168), radius=u(10)[0], fill=(8, 9, 11, 255),
                        outline=(96, 102, 112, 255), width=max(1, u(2)[0]))
    if detailed:
        figure = font(u(30)[0])
        d.text(tuple(u(91, 108)), "-20", font=figure, fill=(118, 214, 255, 255), anchor="mm")
        label = font(u(10)[0])
        d.text(tuple(u(42, 84)), "USB", font=label, fill=(150, 160, 172, 255), anchor="lm")
    else:
        # Too small for a figure: a bright band where it would be.
        d.rounded_rectangle(u(56, 96, 126, 116), radius=u(4)[0], fill=(118, 214, 255, 255))

    # Two level bars, lit green to yellow up to different heights.
    segments = 10 if detailed else 5
    left, right = 42, 140
    seg_w = (right - left) / segments
    for row, lit in ((136, 8 if detailed else 4), (150, 6 if detailed else 3)):
        for i in range(segments):
            x0 = left + i * seg_w
            on = i < lit
            colour = ((96, 220, 120) if i < segments * 0.7 else (236, 210, 80)) if on else (34, 48, 38)
            d.rectangle(u(x0 + 1, row, x0 + seg_w - 2, row + 8), fill=colour + (255,))

    # The volume knob: machined aluminium with an indicator groove.
    cx, cy, r = 194, 120, 36
    if detailed:
        for step in range(11):
            a = math.radians(225 - step * 27)
            x0, y0 = cx + math.cos(a) * (r + 6), cy - math.sin(a) * (r + 6)
            x1, y1 = cx + math.cos(a) * (r + 11), cy - math.sin(a) * (r + 11)
            d.line(u(x0, y0, x1, y1), fill=(170, 176, 186, 255), width=max(1, u(2)[0]))
    knob = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    kd = ImageDraw.Draw(knob)
    steps = 48
    for i in range(steps):
        t = i / (steps - 1)
        rr = r * (1 - t * 0.9)
        shade = int(120 + 110 * (1 - (t - 0.35) ** 2))
        kd.ellipse(u(cx - rr - t * 4, cy - rr - t * 6, cx + rr - t * 4, cy + rr - t * 6),
                   fill=(shade, shade + 2, min(255, shade + 8), 255))
    canvas.alpha_composite(knob)
    d = ImageDraw.Draw(canvas)
    d.ellipse(u(cx - r, cy - r, cx + r, cy + r), outline=(40, 42, 46, 255), width=max(1, u(3)[0]))
    a = math.radians(135)
    d.line(u(cx + math.cos(a) * r * 0.25, cy - math.sin(a) * r * 0.25,
             cx + math.cos(a) * r * 0.8, cy - math.sin(a) * r * 0.8),
           fill=(30, 32, 36, 255), width=max(2, u(6)[0]))

    # The link lamp under the display.
    d.ellipse(u(34, 180, 44, 190), fill=(70, 170, 255, 255))

    return canvas.resize((size, size), Image.LANCZOS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "packaging"))
    args = parser.parse_args()
    for size in SIZES:
        folder = os.path.join(args.out, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "varnel.png")
        draw(size).save(path, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
