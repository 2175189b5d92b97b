#!/usr/bin/env python3
"""Wraps a picture's pixels in a Windows metafile, as word processors store
pictures in RTF (\\wmetafile8, \\emfblip).

usage: metafile.py wmf|emf WIDTH HEIGHT RGBFILE OUT

RGBFILE holds WIDTH*HEIGHT pixels, three bytes each, top row first (what
`convert PICTURE -depth 8 rgb:RGBFILE` writes). The metafile draws them as one
device-independent bitmap, at 96 pixels per inch.
"""
import struct
import sys


def dib(width, height, rgb):
    """BITMAPINFOHEADER (with its palette) and the bottom-up rows padded to
    four bytes: 4 or 8 bits a pixel when the picture has few colours, as
    paint programs save logos, else 24."""
    pixels = [bytes(rgb[i:i + 3]) for i in range(0, len(rgb), 3)]
    colours = sorted(set(pixels))
    bpp = 4 if len(colours) <= 16 else 8 if len(colours) <= 256 else 24
    stride = ((width * bpp + 31) // 32) * 4
    index = {c: i for i, c in enumerate(colours)}
    rows = []
    for y in range(height - 1, -1, -1):
        line = pixels[y * width:(y + 1) * width]
        if bpp == 24:
            row = b"".join(bytes((b, g, r)) for r, g, b in line)
        elif bpp == 8:
            row = bytes(index[c] for c in line)
        else:
            nibbles = [index[c] for c in line] + [0]
            row = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        rows.append(row + b"\0" * (stride - len(row)))
    bits = b"".join(rows)
    palette = b"" if bpp == 24 else b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    used = 0 if bpp == 24 else len(colours)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(bits), 3780, 3780, used, used)
    return header + palette, bits


def wmf(width, height, rgb):
    header, bits = dib(width, height, rgb)
    records = []

    def record(function, payload):
        assert len(payload) % 2 == 0
        records.append(struct.pack("<IH", 3 + len(payload) // 2, function) + payload)

    record(0x0103, struct.pack("<h", 8))                  # SETMAPMODE MM_ANISOTROPIC
    record(0x020B, struct.pack("<hh", 0, 0))              # SETWINDOWORG y, x
    record(0x020C, struct.pack("<hh", height, width))     # SETWINDOWEXT y, x
    stretch = struct.pack("<IHhhhhhhhh", 0x00CC0020, 0, height, width, 0, 0, height, width, 0, 0)
    record(0x0F43, stretch + header + bits)               # STRETCHDIB
    record(0x0000, b"")                                   # EOF
    body = b"".join(records)
    max_record = max(len(r) for r in records) // 2
    size_words = (18 + len(body)) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 0, max_record, 0) + body


def emf(width, height, rgb):
    header, bits = dib(width, height, rgb)
    # Reference device: 96 pixels per inch.
    dev_w, dev_h, mm_w, mm_h = 1280, 1024, 339, 271
    frame_w = round(width * 2540 / 96)
    frame_h = round(height * 2540 / 96)
    stretch_fixed = 80
    stretch = struct.pack("<II", 81, stretch_fixed + len(header) + len(bits))
    stretch += struct.pack("<iiii", 0, 0, width - 1, height - 1)
    stretch += struct.pack("<iiiiii", 0, 0, 0, 0, width, height)
    stretch += struct.pack("<IIII", stretch_fixed, len(header), stretch_fixed + len(header), len(bits))
    stretch += struct.pack("<IIii", 0, 0x00CC0020, width, height)
    stretch += header + bits
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    total = 88 + len(stretch) + len(eof)
    head = struct.pack("<II", 1, 88)
    head += struct.pack("<iiii", 0, 0, width - 1, height - 1)
    head += struct.pack("<iiii", 0, 0, frame_w - 1, frame_h - 1)
    head += struct.pack("<IIIIHH", 0x464D4520, 0x10000, total, 3, 1, 0)
    head += struct.pack("<III", 0, 0, 0)
    head += struct.pack("<iiii", dev_w, dev_h, mm_w, mm_h)
    assert len(head) == 88
    return head + stretch + eof


def main():
    kind, width, height, src, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
    with open(src, "rb") as f:
        rgb = f.read()
    if len(rgb) != width * height * 3:
        sys.exit("metafile.py: %s holds %d bytes, not %dx%dx3" % (src, len(rgb), width, height))
    data = wmf(width, height, rgb) if kind == "wmf" else emf(width, height, rgb)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
