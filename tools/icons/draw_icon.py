#!/usr/bin/env python3
"""Draws the Mendrix icon and writes every icon file the application configuration names.

A bold white "M" drawn as one thick stroke with rounded peaks, on a rounded-square tile with a
violet-to-blue gradient. Shapes are signed distance fields, so each pixel gets its exact
anti-aliased coverage at any size; at small sizes the stems and edges are snapped to whole pixels
to stay crisp.

Run by hand after changing the drawing (the build does not run it):

    python3 tools/icons/draw_icon.py [output-directory]    # default: app/icons

Only the standard library is used (zlib and struct for the PNG, ICO and ICNS containers).
"""

import math
import os
import struct
import sys
import zlib

# Colours (sRGB, 0..255).
TILE_TOP_LEFT = (139, 92, 246)
TILE_BOTTOM_RIGHT = (37, 99, 235)
GLYPH_TOP = (255, 255, 255)
GLYPH_BOTTOM = (226, 232, 255)
SHADOW = (18, 12, 48)


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def rounded_rect_sd(x, y, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle centred on (cx, cy) with half sizes hw, hh."""
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


class Geometry:
    """Shape parameters in pixels for one output size."""

    def __init__(self, size):
        s = float(size)
        small = size <= 64
        # The tile leaves room for its shadow at large sizes and nearly fills small icons.
        inset = round(s * 0.03) if small else s * 0.075
        self.size = s
        self.small = small
        self.tile = (inset, inset, s - inset, s - inset)
        side = s - 2 * inset
        self.tile_radius = side * 0.225

        def u(f):  # tile fraction -> pixels
            return inset + side * f

        stroke = side * 0.135
        # The tiniest icons widen the letter so that its inner notches stay open.
        left = u(0.245) if size <= 24 else u(0.28)
        right, top, bottom = s - left, u(0.31), u(0.72)
        valley_y = u(0.60)
        if small:
            # Whole-pixel stems and a flat bottom on a pixel edge keep 16 to 64 px icons sharp.
            stroke = max(2.0, round(stroke))
            half = stroke / 2.0
            left = round(left - half) + half
            right = s - left
            bottom = round(bottom)
            top = round(top - half) + half
            valley_y = round(valley_y)
        self.stroke = stroke
        self.bottom = bottom
        self.glyph_top = top - stroke / 2.0
        self.points = [(left, bottom + stroke), (left, top), (s / 2.0, valley_y),
                       (right, top), (right, bottom + stroke)]


def glyph_sd(g, x, y):
    """Signed distance to the "M": a thick polyline with round joins and flat feet."""
    pts = g.points
    d = min(segment_distance(x, y, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))
    return max(d - g.stroke / 2.0, y - g.bottom)


def tile_sd(g, x, y, dy=0.0):
    x0, y0, x1, y1 = g.tile
    return rounded_rect_sd(x, y - dy, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2,
                           (y1 - y0) / 2, g.tile_radius)


def over(dst, color, alpha):
    """Composites a straight-alpha colour over a premultiplied (r, g, b, a) pixel."""
    if alpha <= 0.0:
        return dst
    r, gr, b, a = dst
    k = 1.0 - alpha
    return (color[0] * alpha + r * k, color[1] * alpha + gr * k, color[2] * alpha + b * k,
            alpha + a * k)


def mix(c0, c1, t):
    return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))


def render(size):
    g = Geometry(size)
    s = g.size
    x0, y0, x1, y1 = g.tile
    side = x1 - x0
    shadow_offset = s * 0.012
    shadow_blur = s * 0.04
    # Below 48 px a soft shadow only smears the letter's edge.
    glyph_shadow = 0.30 if size >= 48 else 0.0
    glyph_shadow_offset = s * 0.018
    glyph_shadow_blur = s * 0.035
    out = bytearray(size * size * 4)
    for j in range(size):
        y = j + 0.5
        for i in range(size):
            x = i + 0.5
            px = (0.0, 0.0, 0.0, 0.0)
            d_tile = tile_sd(g, x, y)
            if not g.small:
                d_shadow = tile_sd(g, x, y, shadow_offset)
                a = 0.38 * (1.0 - smoothstep(-shadow_blur * 0.5, shadow_blur, d_shadow))
                px = over(px, SHADOW, a)
            cover_tile = clamp01(0.5 - d_tile)
            if cover_tile > 0.0:
                u, v = (x - x0) / side, (y - y0) / side
                color = mix(TILE_TOP_LEFT, TILE_BOTTOM_RIGHT, clamp01(u * 0.45 + v * 0.55))
                # A soft light from the top left and a darker rim give the tile some depth.
                light = max(0.0, 1.0 - math.hypot(u - 0.2, v + 0.05) / 0.95)
                color = mix(color, (255, 255, 255), 0.30 * light * light)
                rim = smoothstep(side * -0.05, 0.0, d_tile)
                color = mix(color, (30, 20, 90), 0.18 * rim)
                # Shadow of the glyph, falling down inside the tile.
                d_gs = glyph_sd(g, x, y - glyph_shadow_offset)
                ga = glyph_shadow * (1.0 - smoothstep(-glyph_shadow_blur * 0.5, glyph_shadow_blur, d_gs))
                color = mix(color, SHADOW, ga)
                px = over(px, color, cover_tile)
                cover_glyph = clamp01(0.5 - glyph_sd(g, x, y)) * cover_tile
                if cover_glyph > 0.0:
                    t = clamp01((y - g.glyph_top) / (g.bottom - g.glyph_top))
                    px = over(px, mix(GLYPH_TOP, GLYPH_BOTTOM, t), cover_glyph)
            r, gr, b, a = px
            k = (j * size + i) * 4
            if a > 0.0:
                out[k] = min(255, round(r / a))
                out[k + 1] = min(255, round(gr / a))
                out[k + 2] = min(255, round(b / a))
                out[k + 3] = min(255, round(a * 255.0))
    return out


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rgba, width, height):
    """Applies, per row, the PNG filter with the smallest sum of absolute values."""
    stride = width * 4
    prev = bytes(stride)
    out = bytearray()
    for j in range(height):
        row = rgba[j * stride:(j + 1) * stride]
        candidates = [bytes(row)]
        candidates.append(bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 255
                                for i in range(stride)))
        candidates.append(bytes((row[i] - prev[i]) & 255 for i in range(stride)))
        candidates.append(bytes((row[i] - (((row[i - 4] if i >= 4 else 0) + prev[i]) >> 1)) & 255
                                for i in range(stride)))
        candidates.append(bytes(
            (row[i] - paeth(row[i - 4] if i >= 4 else 0, prev[i], prev[i - 4] if i >= 4 else 0))
            & 255 for i in range(stride)))
        scores = [sum(v if v < 128 else 256 - v for v in c) for c in candidates]
        best = scores.index(min(scores))
        out.append(best)
        out += candidates[best]
        prev = row
    return bytes(out)


def encode_png(rgba, size):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = zlib.compress(filter_rows(rgba, size, size), 8)
    # Image data in chunks of 8 KiB, as common encoders write it.
    idat = b"".join(png_chunk(b"IDAT", data[i:i + 8192]) for i in range(0, len(data), 8192))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + idat + png_chunk(b"IEND", b""))


def encode_ico(pngs):
    """ICO with one PNG-compressed entry per size (sizes up to 256)."""
    sizes = sorted(pngs)
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    body = b""
    for size in sizes:
        data = pngs[size]
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


# ICNS element types holding PNG data, with their pixel sizes.
ICNS_TYPES = [(b"ic11", 32), (b"ic12", 64), (b"ic07", 128), (b"ic13", 256), (b"ic08", 256),
              (b"ic14", 512), (b"ic09", 512)]


def encode_icns(pngs):
    body = b""
    for kind, size in ICNS_TYPES:
        body += kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "icons")
    os.makedirs(out_dir, exist_ok=True)
    sizes = sorted({16, 32, 48, 64, 128, 256, 512})
    pngs = {size: encode_png(render(size), size) for size in sizes}
    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "icon.png": pngs[512],
        "icon.ico": encode_ico({size: pngs[size] for size in (16, 32, 48, 256)}),
        "icon.icns": encode_icns(pngs),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
