#!/usr/bin/env python3
"""Puts pictures into a hand-written template source.

usage: fill.py IN OUT IMAGEDIR

Replaces in IN, with the file NAME of IMAGEDIR:
  @HEX:NAME@   its bytes in hexadecimal, lines of 128 digits (RTF \\pict data)
  @B64:NAME@   its bytes in base64 (flat ODT office:binary-data)
  @W:NAME@ @H:NAME@       its width and height in pixels
  @TW:NAME@ @TH:NAME@     the same in twips at 96 pixels per inch
  @MW:NAME@ @MH:NAME@     the same in hundredths of a millimetre
A metafile (.wmf, .emf) takes the size of the PNG or JPEG of the same name.
In an RTF output, a character outside ASCII that the source holds as it is
becomes \\'hh (Windows-1252) or \\uN? where that page lacks it, as word
processors write them (the sources spell out the other forms by hand), and
lines end with CR LF.
"""
import base64
import os
import re
import struct
import sys


def pixel_size(path):
    stem, ext = os.path.splitext(path)
    if ext in (".wmf", ".emf"):
        for other in (".png", ".jpg"):
            if os.path.exists(stem + other):
                return pixel_size(stem + other)
        sys.exit("fill.py: no picture beside " + path)
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"\xff\xd8":
        i = 2
        while i < len(data):
            marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                h, w = struct.unpack(">HH", data[i + 5:i + 9])
                return w, h
            i += 2 + length
    sys.exit("fill.py: unknown picture " + path)


def rtf_escape(c):
    try:
        return "\\'%02x" % c.encode("cp1252")[0]
    except UnicodeEncodeError:
        code = ord(c)
        return "\\u%d?" % (code - 65536 if code > 32767 else code)


def main():
    src, out, imagedir = sys.argv[1:4]
    with open(src, encoding="utf-8") as f:
        text = f.read()

    def replace(m):
        kind, name = m.group(1), m.group(2)
        path = os.path.join(imagedir, name)
        if kind == "HEX":
            with open(path, "rb") as f:
                digits = f.read().hex()
            return "\n".join(digits[i:i + 128] for i in range(0, len(digits), 128))
        if kind == "B64":
            with open(path, "rb") as f:
                return base64.b64encode(f.read()).decode("ascii")
        w, h = pixel_size(path)
        value = {"W": w, "H": h, "TW": w * 15, "TH": h * 15,
                 "MW": round(w * 2540 / 96), "MH": round(h * 2540 / 96)}[kind]
        return str(value)

    text = re.sub(r"@(HEX|B64|W|H|TW|TH|MW|MH):([A-Za-z0-9_.-]+)@", replace, text)
    if out.endswith(".rtf"):
        text = "".join(c if ord(c) < 128 else rtf_escape(c) for c in text)
        # The programs imitated here run on Windows: lines end with CR LF.
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
