#!/usr/bin/env python3
"""Judges our e-mail of RTF templates against LibreOffice's HTML reading of them.

usage: tools/mail-compare.py [--export PATH] [--soffice PATH] [--keep DIR]
                             [--details N] [FILE.rtf ...]

For each FILE (default: every template of tests/data/rtf/real/):
`causelin-export --html FILE` gives the HTML that "Copier" puts on the
clipboard; LibreOffice Writer converts the same template to HTML and to plain
text (with a private profile in a temporary folder). Both HTML documents are
parsed as they are, whatever their markup, and compared feature by feature:
web and mail link targets, pictures, table cells, raised and lowered runs,
highlight colours, the labels of list items as LibreOffice shows them, headings
given a bullet, and hidden words that show in ours. When `causelin-export
--plain` exists, the plain-text flavour is compared with LibreOffice's text.

LibreOffice's headers, footers and footnotes are set aside (a message has
none), and so is the grey it puts behind fields; a note says what was set
aside. Where LibreOffice's HTML says something other than what LibreOffice
shows (its <ol> numbers against its text export), the numbers shown win and a
note says so. A difference that comes from LibreOffice's reading, not from
ours, is named as such ('L' in the summary): highlight that its HTML leaves
out though its document (flat ODT) has it, and backgrounds from \cb, which it
ignores.

Prints one line per feature and file ("same", or what differs) and a summary
table; exits with status 0 when everything is the same or differs by
LibreOffice's reading only, 1 otherwise, 2 on a usage or tool error. Needs
python3 and LibreOffice (soffice); tools/office-compare.py reads the flat ODT.
"""
import argparse
import base64
import binascii
import glob
import html
import os
import re
import runpy
import shutil
import signal
import subprocess
import sys
import tempfile
import types
import urllib.parse
from html.parser import HTMLParser

# tools/office-compare.py, for its reading of flat ODT and its list differences
office = types.SimpleNamespace(**runpy.run_path(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "office-compare.py")))
compare_seq, norm_space, short = office.compare_seq, office.norm_space, office.short

FEATURES = [
    ("links", "web and mail link targets, in order"),
    ("pictures", "pictures: count, and ours carry their bytes"),
    ("cells", "table cells: count and texts in order"),
    ("raised", "raised text runs (sup, vertical-align super)"),
    ("lowered", "lowered text runs (sub, vertical-align sub)"),
    ("highlight", "background colours of text runs, as a set"),
    ("lists", "labels of list items as LibreOffice shows them (1., a), i., •)"),
    ("headings", "no heading given a bullet"),
    ("hidden", "no word of hidden text shows"),
    ("plain", "words of the plain-text flavour against LibreOffice's text"),
]

WEB_SCHEMES = ("http", "https", "mailto")
BULLETS = "•◦▪▫●○■□‣⁃∙·*-–—\uf0b7\uf0a7\uf076\uf0d8\uf0fc\uf06e\uf0a8"
VOID = {"br", "img", "hr", "meta", "link", "input", "col", "wbr", "area", "base", "param", "source", "embed"}
BLOCKS = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ol", "ul", "dl", "dd", "dt", "table",
          "tr", "td", "th", "thead", "tbody", "tfoot", "caption", "blockquote", "pre", "center", "body",
          "address", "hr", "form", "fieldset", "section", "article", "header", "footer", "nav"}
# Elements whose background is the run's highlight (not a cell's or a paragraph's shading)
INLINE = {"span", "font", "a", "b", "i", "u", "s", "strike", "strong", "em", "sup", "sub", "small", "big",
          "mark", "code", "tt", "kbd", "var", "cite", "abbr", "ins", "del", "q", "label", "sdfield"}
CONTAINERS = {"li", "td", "th", "div", "body", "blockquote", "table", "center"}
COLOUR_NAMES = {
    "black": "#000000", "white": "#ffffff", "red": "#ff0000", "lime": "#00ff00", "green": "#008000",
    "blue": "#0000ff", "yellow": "#ffff00", "cyan": "#00ffff", "aqua": "#00ffff", "magenta": "#ff00ff",
    "fuchsia": "#ff00ff", "gray": "#808080", "grey": "#808080", "silver": "#c0c0c0", "maroon": "#800000",
    "olive": "#808000", "navy": "#000080", "purple": "#800080", "teal": "#008080", "orange": "#ffa500",
    "lightgray": "#d3d3d3", "lightgrey": "#d3d3d3", "darkgray": "#a9a9a9", "darkgrey": "#a9a9a9",
}
FIELD_SHADING = "#c0c0c0"


def css(style):
    """'a: b; c: d' -> {'a': 'b', 'c': 'd'} (names lowercased)."""
    out = {}
    for part in (style or "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            out[k.strip().lower()] = v.strip()
    return out


def colour(value):
    """A CSS colour as '#rrggbb'; None when transparent or not a colour."""
    if not value:
        return None
    for token in re.findall(r"#[0-9a-fA-F]{3,8}\b|rgba?\([^)]*\)|[A-Za-z]+", value):
        t = token.lower()
        if t.startswith("#"):
            h = t[1:]
            if len(h) in (3, 4):
                h = "".join(c * 2 for c in h[:3])
            elif len(h) == 8:
                if h[6:] == "00":
                    return None
                h = h[:6]
            if len(h) == 6:
                return "#" + h
        elif t.startswith("rgb"):
            nums = re.findall(r"[0-9.]+%?", t)
            if len(nums) >= 3:
                if len(nums) > 3 and float(nums[3].rstrip("%")) == 0:
                    return None
                vals = [round(float(n[:-1]) * 2.55) if n.endswith("%") else round(float(n)) for n in nums[:3]]
                return "#%02x%02x%02x" % tuple(max(0, min(255, v)) for v in vals)
        elif t == "transparent":
            return None
        elif t in COLOUR_NAMES:
            return COLOUR_NAMES[t]
    return None


def position(tag, style):
    """'super', 'sub', 'baseline' (explicitly neither) or None (inherits). Top and bottom align a
    run with the line's edges: neither raises nor lowers it."""
    if tag not in INLINE:
        return None  # a cell's vertical-align places its content
    va = css(style).get("vertical-align", "").lower()
    if va:
        if va == "super":
            return "super"
        if va == "sub":
            return "sub"
        m = re.match(r"^(-?[0-9.]+)(pt|px|em|ex|%|cm|mm|in)?$", va)
        if m and float(m.group(1)) != 0:
            return "super" if float(m.group(1)) > 0 else "sub"
        return "baseline"
    if tag == "sup":
        return "super"
    if tag == "sub":
        return "sub"
    return None


def roman(n):
    out = ""
    for value, letters in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
                           (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            out += letters
            n -= value
    return out


def alpha(n):
    out = ""
    while n > 0:
        n, r = divmod(n - 1, 26)
        out = chr(ord("a") + r) + out
    return out


def ol_label(kind, n):
    """The marker a browser draws for item n of an <ol type=kind>."""
    kind = (kind or "1")
    names = {"decimal": "1", "lower-alpha": "a", "lower-latin": "a", "upper-alpha": "A", "upper-latin": "A",
             "lower-roman": "i", "upper-roman": "I", "none": ""}
    kind = names.get(kind.lower(), kind) if len(kind) > 1 else kind
    if kind == "":
        return ""
    if kind == "a":
        return alpha(n) + "."
    if kind == "A":
        return alpha(n).upper() + "."
    if kind == "i":
        return roman(n) + "."
    if kind == "I":
        return roman(n).upper() + "."
    return "%d." % n


def norm_label(label):
    label = norm_space(label)
    if label and all(c in BULLETS or c == " " for c in label):
        return "•"
    return label


def is_bullet(label):
    return norm_label(label) == "•"


# ---------------------------------------------------------------------------
# What an HTML document shows


class Line:
    def __init__(self, label=None, heading=False):
        self.pieces = []
        self.label = label      # marker of the <li> this line starts, or None
        self.heading = heading  # inside <h1>...<h6>

    @property
    def text(self):
        return norm_space("".join(self.pieces))


class Reading(HTMLParser):
    """Parses one HTML document as a browser would show it, loosely."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.lines = []
        self.cur = None
        self.pending_label = None
        self.links = []          # [href, text]
        self.images = []         # (src, width, height)
        self.cells = []          # texts
        self.rows = 0
        self.runs = {"super": [], "sub": [], "highlight": []}
        self.open_runs = {}
        self.hidden = []         # texts of hidden runs
        self.all_text = []       # every text, hidden or not
        self.field_shading = 0
        self.aside = {"header/footer": 0, "footnotes": 0}
        self.aside_counts = {"pictures": 0, "links": 0}
        self.skip = 0            # inside <style>, <script>, <head>, <title>

    # -- helpers ----------------------------------------------------------------

    def in_aside(self):
        return any(e.get("aside") for e in self.stack)

    def is_hidden(self):
        return any(e.get("hidden") for e in self.stack)

    def break_line(self):
        if self.cur is not None and self.cur.text:
            self.lines.append(self.cur)
        self.cur = None
        self.open_runs = {}

    def pop_to(self, index):
        while len(self.stack) > index:
            e = self.stack.pop()
            self.closed(e)

    def find(self, tags, stop=()):
        for i in range(len(self.stack) - 1, -1, -1):
            t = self.stack[i]["tag"]
            if t in tags:
                return i
            if t in stop:
                return None
        return None

    def closed(self, e):
        tag = e["tag"]
        if tag in ("style", "script", "head", "title"):
            self.skip -= 1
        if tag in BLOCKS:
            self.break_line()
        if tag == "a" and e.get("link") is not None:
            e["link"][1] = norm_space(e["link"][1])
        if tag in ("td", "th") and e.get("cell") is not None:
            self.cells[e["cell"]] = norm_space(self.cells[e["cell"]])

    # -- parser callbacks ---------------------------------------------------------

    def handle_starttag(self, tag, attrs):
        a = {k: (v or "") for k, v in attrs}
        style = a.get("style", "")
        props = css(style)
        # Ends the HTML leaves implied
        if tag == "li":
            i = self.find({"li"}, stop={"ol", "ul"})
            if i is not None:
                self.pop_to(i)
        elif tag in ("td", "th"):
            i = self.find({"td", "th"}, stop={"tr", "table"})
            if i is not None:
                self.pop_to(i)
        elif tag == "tr":
            i = self.find({"tr"}, stop={"table"})
            if i is not None:
                self.pop_to(i)
        if tag in BLOCKS:
            i = self.find({"p"}, stop=CONTAINERS)
            if i is not None:
                self.pop_to(i)
        e = {"tag": tag}
        if tag in ("style", "script", "head", "title"):
            self.skip += 1
        if props.get("display", "").lower() == "none" or props.get("visibility", "").lower() == "hidden" \
                or "hidden" in a or props.get("mso-hide", "").lower() == "all":
            e["hidden"] = True
        if tag == "div" and a.get("title", "").lower() in ("header", "footer"):
            e["aside"] = "header/footer"
        elif tag == "div" and re.match(r"sd(foot|end)note\d", a.get("id", "")):
            e["aside"] = "footnotes"
        elif tag == "a" and re.match(r"sd(foot|end)notesym", a.get("class", "")):
            # A note's own number, in the note; the mark in the text stays:
            # a message shows it raised, as the editor does.
            e["aside"] = "footnotes"
        if e.get("aside") and not self.in_aside():
            self.aside[e["aside"]] += 1
        pos = position(tag, style)
        if pos is not None:
            e["pos"] = pos
        if tag in INLINE:
            bg = colour(props.get("background-color") or props.get("background") or a.get("bgcolor"))
            if bg:
                e["bg"] = bg
        if tag in BLOCKS:
            self.break_line()
        if tag in ("ol", "ul"):
            kind = props.get("list-style-type") or a.get("type") or ("1" if tag == "ol" else "disc")
            start = int(a["start"]) if a.get("start", "").lstrip("-").isdigit() else 1
            e["list"] = {"tag": tag, "kind": kind, "next": start}
        elif tag == "li":
            i = self.find({"ol", "ul"})
            lst = self.stack[i]["list"] if i is not None else {"tag": "ul", "kind": "disc", "next": 1}
            kind = props.get("list-style-type") or a.get("type") or lst["kind"]
            if a.get("value", "").lstrip("-").isdigit():
                lst["next"] = int(a["value"])
            n = lst["next"]
            lst["next"] += 1
            if props.get("display", "list-item").lower() != "list-item" or kind == "none":
                label = ""
            elif lst["tag"] == "ol" or kind not in ("disc", "circle", "square"):
                label = ol_label(kind, n)
            else:
                label = "•"
            self.pending_label = label
        elif tag in ("td", "th"):
            e["cell"] = len(self.cells)
            self.cells.append("")
        elif tag == "tr":
            self.rows += 1
        elif tag == "a" and "href" in a:
            if not (e.get("aside") or self.in_aside()):
                e["link"] = [a["href"], ""]
                self.links.append(e["link"])
            else:
                self.aside_counts["links"] += 1
        elif tag == "img":
            if self.in_aside() or e.get("aside"):
                self.aside_counts["pictures"] += 1
            elif not (e.get("hidden") or self.is_hidden()):
                self.images.append((a.get("src", ""), a.get("width", ""), a.get("height", "")))
        elif tag == "br":
            self.break_line()
        if tag not in VOID:
            self.stack.append(e)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            i = self.find({tag})
            if i is not None:
                self.pop_to(i)

    def handle_endtag(self, tag):
        if tag in VOID:
            if tag == "br":
                self.break_line()
            return
        stop = {"table"} if tag in ("td", "th", "tr", "p") else ()
        i = self.find({tag}, stop=stop)
        if i is not None:
            self.pop_to(i)

    def handle_data(self, data):
        if self.skip:
            return
        text = re.sub(r"[ \t\r\n\f]+", " ", data)
        if not text:
            return
        self.all_text.append(text)
        aside = self.in_aside()
        if self.is_hidden():
            if not aside and text.strip():
                if self.hidden and self.hidden[-1][0] is self.cur_hidden_owner():
                    self.hidden[-1][1] += text
                else:
                    self.hidden.append([self.cur_hidden_owner(), text])
            return
        if aside:
            return
        for e in self.stack:
            if e.get("link") is not None:
                e["link"][1] += text
            if e.get("cell") is not None:
                self.cells[e["cell"]] += text
        if self.cur is None:
            if not text.strip():
                return
            heading = any(re.match(r"^h[1-6]$", e["tag"]) for e in self.stack)
            self.cur = Line(self.pending_label, heading)
            self.pending_label = None
        self.cur.pieces.append(text)
        if not text.strip():
            return
        self.add_runs(text)

    def cur_hidden_owner(self):
        for e in reversed(self.stack):
            if e.get("hidden"):
                return e
        return None

    def add_runs(self, text):
        pos = None
        for e in reversed(self.stack):
            if e.get("pos") is not None:
                pos = e["pos"]
                break
        bg = None
        for i in range(len(self.stack) - 1, -1, -1):
            e = self.stack[i]
            if e.get("bg"):
                bg = e["bg"]
                if bg == FIELD_SHADING and any(x["tag"] == "sdfield" for x in self.stack[i:]):
                    self.field_shading += 1
                    bg = None
                break
        for key, value in (("super", pos == "super" or None), ("sub", pos == "sub" or None), ("highlight", bg)):
            cur = self.open_runs.get(key)
            if not value:
                self.open_runs[key] = None
                continue
            if cur is not None and cur[0] == value:
                cur[1] += text
            else:
                cur = [value, text]
                self.open_runs[key] = cur
                self.runs[key].append(cur)

    def finish(self):
        self.close()
        self.pop_to(0)
        self.break_line()
        self.hidden = [norm_space(t) for _, t in self.hidden if norm_space(t)]
        for key in self.runs:
            self.runs[key] = [(v, norm_space(t)) for v, t in self.runs[key] if norm_space(t)]
        return self

    def visible_text(self):
        return " ".join(l.text for l in self.lines)


def read_html(text):
    r = Reading()
    r.feed(text)
    return r.finish()


# ---------------------------------------------------------------------------
# Comparison


def link_target(href):
    """A link's target as compared: unescaped, and "/" for an empty web path."""
    target = urllib.parse.unquote(html.unescape(href.strip()))
    parts = urllib.parse.urlsplit(target)
    if parts.scheme.lower() in ("http", "https") and parts.netloc and not parts.path:
        target = urllib.parse.urlunsplit(parts._replace(path="/"))
    return target


def scheme(href):
    m = re.match(r"^\s*([A-Za-z][A-Za-z0-9+.-]*):", href)
    return m.group(1).lower() if m else ""


def check_data_picture(src):
    """None when a data: URL holds a picture of the type it names, else why not."""
    m = re.match(r"^data:([^;,]*)((?:;[^;,]*)*),(.*)$", src, re.S)
    if not m:
        return "not a data: URL"
    mime, params, payload = m.group(1).lower(), m.group(2), m.group(3)
    if ";base64" not in params.lower():
        return None
    try:
        raw = base64.b64decode(re.sub(r"\s+", "", payload), validate=True)
    except (binascii.Error, ValueError):
        return "bad base64"
    magic = {"image/png": [b"\x89PNG\r\n\x1a\n"], "image/jpeg": [b"\xff\xd8\xff"], "image/gif": [b"GIF8"],
             "image/bmp": [b"BM"], "image/webp": [b"RIFF"]}
    if mime in magic and not any(raw.startswith(x) for x in magic[mime]):
        return "bytes are not %s" % mime
    if mime == "image/svg+xml" and b"<svg" not in raw[:4096]:
        return "bytes are not SVG"
    if not raw:
        return "empty"
    return None


def match_items(lo, ours, lo_txt_lines):
    """Labels of LibreOffice's list items and the labels ours gives the same lines."""
    txt = [norm_space(l) for l in lo_txt_lines] if lo_txt_lines is not None else None
    for h in lo.hidden:
        if txt is not None:
            txt = [l.replace(h, "") for l in txt]
    items = []
    tpos = 0
    for line in lo.lines:
        if line.label is None:
            continue
        lead = line.text[:16]
        shown = None
        if txt is not None and lead:
            for i in range(tpos, min(len(txt), tpos + 80)):
                k = txt[i].find(lead)
                if k >= 0:
                    shown = txt[i][:k]
                    tpos = i + 1
                    break
        html_label = norm_label(line.label)
        items.append({"lead": lead, "text": line.text, "html": html_label,
                      "shown": norm_label(shown) if shown is not None else html_label, "heading": line.heading})
    opos = 0
    used = set()
    for item in items:
        item["ours"] = "?"
        for i in range(opos, min(len(ours.lines), opos + 200)):
            k = ours.lines[i].text.find(item["lead"]) if item["lead"] else -1
            if k >= 0:
                # A list item's marker and the text before the item's own text, both as shown
                item["ours"] = norm_label(" ".join(x for x in (ours.lines[i].label or "", ours.lines[i].text[:k]) if x))
                used.add(i)
                opos = i + 1
                break
    extra = [(norm_label(l.label), l.text) for i, l in enumerate(ours.lines)
             if l.label and i not in used and not any(it["lead"] and it["lead"] in l.text for it in items)]
    return items, extra


class Document:
    """What LibreOffice's document holds beyond its HTML, and what the RTF asks."""

    def __init__(self):
        self.highlights = set()  # background colours of runs in LibreOffice's flat ODT
        self.cb_colours = set()  # colours the RTF gives with \cb, which LibreOffice ignores


def read_document(fodt, rtf):
    doc = Document()
    if os.path.exists(fodt):
        try:
            reading = office.Reader(office.ET.parse(fodt).getroot()).read()
            doc.highlights = {v for v, _ in reading.runs["highlight"]}
        except (OSError, office.ET.ParseError) as e:  # only the attribution to LibreOffice is lost
            sys.stderr.write("mail-compare: %s: %s\n" % (fodt, e))
    with open(rtf, "rb") as f:
        data = f.read().decode("latin-1")
    table = re.search(r"\{\\colortbl\s*([^{}]*)\}", data)
    if table:
        entries = table.group(1).split(";")
        used = {int(n) for n in re.findall(r"\\cb(\d+)(?![a-z])", data)}
        for n in used:
            if 0 < n < len(entries):
                rgb = [re.search(r"\\%s(\d+)" % k, entries[n]) for k in ("red", "green", "blue")]
                if all(rgb):
                    doc.cb_colours.add("#%02x%02x%02x" % tuple(int(m.group(1)) for m in rgb))
    return doc


def compare(lo, ours, lo_txt, ours_plain, doc, details):
    """{feature: (present, difference or None, notes[, what is LibreOffice's])}; present None when
    not compared."""
    out = {}

    def fmt_text(x):
        return "'%s'" % short(x, 24)

    # Links
    la = [link_target(h) for h, _ in lo.links if scheme(h) in WEB_SCHEMES]
    lb = [link_target(h) for h, _ in ours.links if scheme(h) in WEB_SCHEMES]
    others = ["%s '%s'" % (short(h, 40), short(t, 16)) for h, t in ours.links if scheme(h) not in WEB_SCHEMES]
    diff = compare_seq(la, lb, lambda h: short(h, 60), details, "links")
    if others:
        diff = " | ".join(x for x in (diff, "%d of ours not web or mail: %s" % (len(others), "; ".join(others[:details])))
                          if x)
    notes = []
    n_internal = sum(1 for h, _ in lo.links if scheme(h) not in WEB_SCHEMES)
    if n_internal:
        notes.append("LibreOffice's %d link(s) inside the document or to files not expected in a mail" % n_internal)
    out["links"] = (bool(la or lb or others), diff, notes)

    # Pictures
    na, nb = len(lo.images), len(ours.images)
    parts = []
    if na != nb:
        def sizes(images):
            return ", ".join("%sx%s" % (w or "?", h or "?") for _, w, h in images[:details]) or "none"
        parts.append("%d → %d (sizes: LibreOffice %s; ours %s)" % (na, nb, sizes(lo.images), sizes(ours.images)))
    bad = []
    for n, (src, _, _) in enumerate(ours.images, 1):
        if src.startswith("data:"):
            why = check_data_picture(src)
            if why:
                bad.append("picture %d: %s" % (n, why))
        elif scheme(src) in ("http", "https"):
            bad.append("picture %d fetched from %s" % (n, short(src, 40)))
        else:
            bad.append("picture %d points to '%s', which a mail cannot carry" % (n, short(src, 40)))
    parts.extend(bad[:details])
    out["pictures"] = (bool(na or nb), ", ".join(parts) or None, [])

    # Table cells
    diff = None
    if len(lo.cells) != len(ours.cells):
        diff = "%d cells in %d rows → %d cells in %d rows" % (len(lo.cells), lo.rows, len(ours.cells), ours.rows)
        if ours.cells:
            diff += " | " + compare_seq(lo.cells, ours.cells, fmt_text, details, "cells")
    else:
        diff = compare_seq(lo.cells, ours.cells, fmt_text, details, "cells")
    out["cells"] = (bool(lo.cells or ours.cells), diff, [])

    # Raised and lowered runs
    for feature, key in (("raised", "super"), ("lowered", "sub")):
        ra = [t for _, t in lo.runs[key]]
        rb = [t for _, t in ours.runs[key]]
        out[feature] = (bool(ra or rb), compare_seq(ra, rb, fmt_text, details, "runs"), [])

    # Highlight colours
    ca, cb = {}, {}
    for c, t in lo.runs["highlight"]:
        ca.setdefault(c, []).append(t)
    for c, t in ours.runs["highlight"]:
        cb.setdefault(c, []).append(t)
    parts, theirs = [], []
    lost = sorted(set(ca) - set(cb))
    added = sorted(set(cb) - set(ca))
    if lost:
        parts.append("lost %s" % ", ".join("%s (%s)" % (c, fmt_text(ca[c][0])) for c in lost))
    left_out, from_cb, ours_only = [], [], []
    for c in added:
        desc = "%s (%s)" % (c, fmt_text(cb[c][0]))
        if c in doc.highlights:
            left_out.append(desc)
        elif c in doc.cb_colours:
            from_cb.append(desc)
        else:
            ours_only.append(desc)
    if ours_only:
        parts.append("added " + ", ".join(ours_only))
    if left_out:
        theirs.append("its HTML leaves out what its document has: " + ", ".join(left_out))
    if from_cb:
        theirs.append("it ignores \\cb, which gives " + ", ".join(from_cb))
    notes = []
    if lo.field_shading:
        notes.append("LibreOffice's grey behind fields set aside")
    out["highlight"] = (bool(ca or cb), " | ".join(parts) or None, notes)
    if theirs:
        out["highlight"] += ("LibreOffice: " + "; ".join(theirs),)

    # List items
    items, extra = match_items(lo, ours, lo_txt)
    la = [(i["shown"], i["lead"]) for i in items]
    lb = [(i["ours"], i["lead"]) for i in items]
    diff = compare_seq(la, lb, lambda x: "[%s] %s" % (x[0], fmt_text(x[1])), details, "items")
    if extra:
        more = "%d of ours not a list item in LibreOffice: %s" % (
            len(extra), "; ".join("[%s] %s" % (l, fmt_text(t)) for l, t in extra[:details]))
        diff = " | ".join(x for x in (diff, more) if x)
    notes = []
    otherwise = [i for i in items if i["html"] != i["shown"]]
    if otherwise:
        notes.append("LibreOffice's HTML numbers %d of its %d item(s) otherwise than it shows them "
                     "(its <ol> has no prefix, suffix or follow-on numbering), e.g. [%s] for [%s]; "
                     "compared with the labels shown" % (len(otherwise), len(items), otherwise[0]["html"],
                                                        otherwise[0]["shown"]))
    if lo_txt is None:
        notes.append("no text from LibreOffice: labels from its HTML")
    out["lists"] = (bool(items or extra), diff, notes)

    # Headings given a bullet
    bad = []
    for line in lo.lines:
        if not line.heading:
            continue
        lead = line.text[:16]
        for o in ours.lines:
            k = o.text.find(lead)
            if k >= 0:
                label = " ".join(x for x in (o.label or "", o.text[:k]) if x)
                if is_bullet(label):
                    bad.append(line.text)
                break
    for o in ours.lines:
        if o.heading and is_bullet(o.label or o.text[:1]) and o.text not in bad:
            bad.append(o.text)
    n_headings = sum(1 for l in lo.lines if l.heading) + sum(1 for l in ours.lines if l.heading)
    out["headings"] = (bool(n_headings), "%d given a bullet: %s" % (
        len(bad), "; ".join(fmt_text(t) for t in bad[:details])) if bad else None, [])

    # Hidden words
    visible_lo = norm_space(lo.visible_text())
    ours_all = norm_space("".join(ours.all_text))
    ours_visible = norm_space(ours.visible_text())
    leaks = []
    for h in lo.hidden:
        if ours_all.count(h) > visible_lo.count(h):
            leaks.append(("phrase", h, h in ours_visible))
    lo_words = set(words(visible_lo))
    ours_words = set(words(ours_all))
    ours_visible_words = set(words(ours_visible))
    phrases = " ".join(h for kind, h, _ in leaks)
    for w in sorted(set(w for h in lo.hidden for w in words(h)) - lo_words):
        if w in ours_words and w not in phrases:
            leaks.append(("word", w, w in ours_visible_words))
    parts = []
    for kind, t, shown in leaks[:details]:
        parts.append("%s %s%s" % (kind, fmt_text(t), "" if shown else " (hidden by ours' CSS only)"))
    out["hidden"] = (bool(lo.hidden), ("%d show: " % len(leaks) + "; ".join(parts)) if leaks else None, [])

    # Plain text
    if ours_plain is None:
        out["plain"] = (None, None, ["causelin-export has no --plain"])
    elif lo_txt is None:
        out["plain"] = (None, None, ["no text from LibreOffice"])
    else:
        text = norm_space(" ".join(lo_txt))
        for h in lo.hidden:
            text = text.replace(h, " ")
        wa, wb = words(text), words(ours_plain)
        out["plain"] = (bool(wa or wb), compare_seq(wa, wb, lambda w: "'%s'" % w, details, "words"), [])
    return out


def words(text):
    text = text.replace("\u00ad", "").replace("\u2011", "-").replace("\ufeff", "")
    out = []
    for w in text.split():
        w = w.strip(".,;:!?()[]«»\"'’“”")
        if w:
            out.append(w)
    return out


# ---------------------------------------------------------------------------
# Running the tools


def run_soffice(soffice, profile, fmt, outdir, files):
    cmd = [soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", fmt,
           "--outdir", outdir] + files
    try:
        res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise ToolError("soffice failed: %s" % e)
    if res.returncode != 0:
        sys.stderr.write(res.stderr.decode(errors="replace"))
        raise ToolError("soffice failed (%d)" % res.returncode)


class ToolError(Exception):
    pass


def export(tool, option, path):
    """(output bytes, None), (None, error), or (None, 'unsupported') when the option is unknown."""
    try:
        res = subprocess.run([tool, option, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, str(e)
    err = res.stderr.decode(errors="replace")
    if res.returncode == 2 and "usage:" in err:
        return None, "unsupported"
    if res.returncode != 0:
        lines = [l for l in err.strip().splitlines() if "QStandardPaths" not in l]
        return None, (lines[-1:] or ["failed (%d)" % res.returncode])[0]
    return res.stdout, None


def read_text(path):
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        return f.read()


def main():
    if hasattr(signal, "SIGPIPE"):
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="*", metavar="FILE.rtf",
                    help="templates (default: tests/data/rtf/real/*.rtf)")
    ap.add_argument("--export", default=os.path.join(root, "build", "causelin-export"),
                    help="the causelin-export program (default: build/causelin-export)")
    ap.add_argument("--soffice", default="soffice")
    ap.add_argument("--keep", metavar="DIR", help="keep the intermediate files in DIR")
    ap.add_argument("--details", type=int, default=3, help="differences shown per feature (default 3)")
    args = ap.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(root, "tests", "data", "rtf", "real", "*.rtf")))
    if not files:
        ap.error("no template given and none in tests/data/rtf/real/")
    for f in files:
        if not os.path.isfile(f):
            ap.error("%s: no such file" % f)
    if not os.access(args.export, os.X_OK):
        ap.exit(2, "mail-compare: %s is not an executable (build it, or give --export)\n" % args.export)
    if not shutil.which(args.soffice):
        ap.exit(2, "mail-compare: soffice not found (apt-get install libreoffice-writer-nogui)\n")

    work = args.keep or tempfile.mkdtemp(prefix="mail-compare.")
    os.makedirs(work, exist_ok=True)
    dirs = {k: os.path.join(work, k) for k in ("original", "ours", "lo")}
    for d in dirs.values():
        os.makedirs(d, exist_ok=True)
    profile = "file://" + os.path.join(work, "profile")

    names = []
    ours_html, ours_plain, export_error = {}, {}, {}
    plain_supported = True
    for path in files:
        name = os.path.splitext(os.path.basename(path))[0]
        while name in names:
            name += "_"
        names.append(name)
        shutil.copyfile(path, os.path.join(dirs["original"], name + ".rtf"))
        out, err = export(args.export, "--html", path)
        if out is None:
            export_error[name] = err
            continue
        ours_html[name] = out.decode("utf-8", errors="replace")
        with open(os.path.join(dirs["ours"], name + ".html"), "wb") as f:
            f.write(out)
        ours_plain[name] = None
        if plain_supported:
            out, err = export(args.export, "--plain", path)
            if err == "unsupported":
                plain_supported = False
            elif out is not None:
                ours_plain[name] = out.decode("utf-8", errors="replace")
                with open(os.path.join(dirs["ours"], name + ".txt"), "wb") as f:
                    f.write(out)

    originals = sorted(os.path.join(dirs["original"], f) for f in os.listdir(dirs["original"]))
    try:
        run_soffice(args.soffice, profile, "html", dirs["lo"], originals)
        run_soffice(args.soffice, profile, "txt:Text (encoded):UTF8", dirs["lo"], originals)
        run_soffice(args.soffice, profile, "fodt", dirs["lo"], originals)
    except ToolError as e:
        ap.exit(2, "mail-compare: %s\n" % e)

    results = {}
    width = max(len(f) for f, _ in FEATURES)
    for name in names:
        print("== %s" % name)
        if name in export_error:
            print("  our export failed: %s" % export_error[name])
            results[name] = None
            continue
        lo_html = os.path.join(dirs["lo"], name + ".html")
        lo_txt = os.path.join(dirs["lo"], name + ".txt")
        if not os.path.exists(lo_html):
            print("  LibreOffice wrote no HTML")
            results[name] = None
            continue
        lo = read_html(read_text(lo_html))
        ours = read_html(ours_html[name])
        txt = read_text(lo_txt).splitlines() if os.path.exists(lo_txt) else None
        doc = read_document(os.path.join(dirs["lo"], name + ".fodt"),
                            os.path.join(dirs["original"], name + ".rtf"))
        res = compare(lo, ours, txt, ours_plain.get(name), doc, args.details)
        results[name] = res
        for feature, _ in FEATURES:
            present, diff, notes = res[feature][:3]
            theirs = res[feature][3] if len(res[feature]) > 3 else None
            if present is None:
                state = "not compared"
            else:
                state = diff if diff else ("same" if present else "same (none)")
                if theirs:
                    state = (diff + " || " + theirs) if diff else "differs by " + theirs
            print("  %-*s  %s" % (width, feature, state))
            for n in notes:
                if present is not None:
                    print("  %-*s    note: %s" % (width, "", n))
        aside = ["%d %s part(s)" % (n, k) for k, n in lo.aside.items() if n]
        if aside:
            extra = ["%d %s" % (n, k if n > 1 else k[:-1]) for k, n in lo.aside_counts.items() if n]
            print("  %-*s  LibreOffice's %s set aside (not in a message)%s" % (
                width, "note", ", ".join(aside), (": holding " + ", ".join(extra)) if extra else ""))

    # Summary table
    print()
    print("Summary: '=' same, '.' none in either, 'X' differs, 'L' differs by LibreOffice's reading only,")
    print("         '-' not compared, '!' failed")
    cols = [f for f, _ in FEATURES]
    heads = [f[:5] for f in cols]
    namew = max(len(n) for n in names)
    print("%-*s  %s" % (namew, "", " ".join("%-5s" % h for h in heads)))
    failures = 0
    for name in names:
        res = results[name]
        cells = []
        for f in cols:
            if res is None:
                cells.append("!")
                failures += 1
                continue
            present, diff = res[f][:2]
            if present is None:
                cells.append("-")
            elif diff:
                cells.append("X")
                failures += 1
            elif len(res[f]) > 3:
                cells.append("L")
            else:
                cells.append("=" if present else ".")
        print("%-*s  %s" % (namew, name, " ".join("%-5s" % c for c in cells)))
    totals = []
    for f in cols:
        n = sum(1 for name in names if results[name] is None or results[name][f][1])
        totals.append(str(n) if n else "")
    print("%-*s  %s" % (namew, "differs", " ".join("%-5s" % t for t in totals)))
    print()
    print("Features: " + "; ".join("%s = %s" % (f[:5], d) for f, d in FEATURES))
    if not plain_supported:
        print("The plain-text flavour was not compared: %s has no --plain." % args.export)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("Intermediate files kept in %s" % work)
    if len(results) != len(names):
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
