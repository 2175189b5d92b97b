#!/usr/bin/env python3
"""Judges our save of RTF files against LibreOffice's reading of them.

usage: tools/office-compare.py [--export PATH] [--soffice PATH] [--keep DIR]
                               [--details N] FILE.rtf [FILE.rtf ...]

For each FILE: `causelin-export --rtf FILE` gives our save; the save is saved
once more and the two must be byte-identical. LibreOffice Writer then reads the
original and our save (converted to flat ODT, and to plain text for the list
numbers it shows), and the two readings are compared feature by feature, the
way a user would look at them: the words of the body, special characters,
links, pictures, tables, highlighting, hidden text, raised and lowered text,
capitals, underlines, lists, headers and footers, footnotes, fields, breaks and
line spacing. Style names, automatic style numbering and revision marks are
not compared.

Prints one line per feature and file ("same", or what differs) and a summary
table; exits with status 0 when everything is the same, 1 otherwise, 2 on a
usage or tool error. Needs python3 and LibreOffice (soffice); lxml is used
when installed, xml.etree otherwise.
"""
import argparse
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

try:
    from lxml import etree as ET
except ImportError:  # pragma: no cover - the standard library is enough
    import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "loext": "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
}


def q(name):
    """'text:p' -> '{urn...}p'"""
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


FEATURES = [
    ("resave", "saving our save again gives the same bytes"),
    ("words", "words of the body text, in order"),
    ("chars", "non-breaking spaces, soft and non-breaking hyphens"),
    ("links", "link targets and texts, bookmarks"),
    ("pictures", "pictures: count and size in the document"),
    ("tables", "table shape, cell texts, merges, widths, alignment, borders, shading"),
    ("highlight", "background colour of text runs"),
    ("hidden", "hidden text runs"),
    ("position", "raised and lowered text runs"),
    ("caps", "capitals and small capitals"),
    ("underline", "underline styles"),
    ("lists", "list items: level, format, start, prefix, suffix, number shown"),
    ("headers", "headers and footers"),
    ("footnotes", "footnotes and endnotes"),
    ("fields", "date, time, page and other fields"),
    ("breaks", "page breaks and line breaks"),
    ("spacing", "line spacing of paragraphs"),
]

SPECIAL_CHARS = {
    "\u00a0": "nbsp",
    "\u202f": "narrow nbsp",
    "\u00ad": "soft hyphen",
    "\u2011": "nb hyphen",
}


def norm_space(s):
    return re.sub(r"\s+", " ", s).strip()


def short(s, n=28):
    s = norm_space(s)
    return s if len(s) <= n else s[: n - 1] + "…"


def length_cm(value):
    """'1.25in' -> 3.18 (centimetres); None when not a length."""
    m = re.match(r"^(-?[0-9.]+)(in|cm|mm|pt|pc|px)$", value or "")
    if not m:
        return None
    factor = {"in": 2.54, "cm": 1.0, "mm": 0.1, "pt": 2.54 / 72, "pc": 2.54 / 6, "px": 2.54 / 96}[m.group(2)]
    return float(m.group(1)) * factor


# ---------------------------------------------------------------------------
# Styles


class Styles:
    """Resolves the properties of named styles along their parents."""

    def __init__(self, root):
        self.styles = {}  # (family, name) -> element
        self.defaults = {}  # family -> element
        self.list_styles = {}
        self.outline = None
        for container in (root.find(q("office:styles")), root.find(q("office:automatic-styles"))):
            if container is None:
                continue
            for el in container:
                if el.tag == q("style:style"):
                    self.styles[(el.get(q("style:family")), el.get(q("style:name")))] = el
                elif el.tag == q("style:default-style"):
                    self.defaults[el.get(q("style:family"))] = el
                elif el.tag == q("text:list-style"):
                    self.list_styles[el.get(q("style:name"))] = el
                elif el.tag == q("text:outline-style"):
                    self.outline = el
        self.cache = {}

    def props(self, family, name, kind):
        """Properties of kind ('text-properties', ...) of a style, parents first."""
        key = (family, name, kind)
        if key in self.cache:
            return self.cache[key]
        result = {}
        chain = []
        seen = set()
        while name and (family, name) in self.styles and name not in seen:
            seen.add(name)
            el = self.styles[(family, name)]
            chain.append(el)
            name = el.get(q("style:parent-style-name"))
        default = self.defaults.get(family)
        if default is not None:
            chain.append(default)
        for el in reversed(chain):
            p = el.find(q("style:" + kind))
            if p is not None:
                result.update(p.attrib)
        self.cache[key] = result
        return result

    def attr(self, family, name, attribute):
        seen = set()
        while name and (family, name) in self.styles and name not in seen:
            seen.add(name)
            el = self.styles[(family, name)]
            if el.get(attribute) is not None:
                return el.get(attribute)
            name = el.get(q("style:parent-style-name"))
        return None


# ---------------------------------------------------------------------------
# What a document holds, as seen by a user


class Reading:
    def __init__(self):
        self.words_text = []       # body text pieces, in order
        self.links = []            # (href, text)
        self.bookmarks = []
        self.pictures = []         # (width cm, height cm, where)
        self.tables = []           # descriptions
        self.runs = {k: [] for k in ("highlight", "hidden", "position", "caps", "underline")}
        self.list_items = []       # dicts
        self.headers = []          # (kind, text)
        self.footnotes = []        # (class, text)
        self.fields = []           # descriptions
        self.page_breaks = 0
        self.line_breaks = 0
        self.spacing = []          # (value, paragraph start)
        self.paragraph_leads = []  # for the number shown


TEXT_KEYS = {
    "highlight": lambda p: None if p.get(q("fo:background-color"), "transparent") in ("transparent", "")
    else p.get(q("fo:background-color")).lower(),
    "hidden": lambda p: "hidden" if p.get(q("text:display")) == "none" else None,
    "position": lambda p: text_position(p.get(q("style:text-position"))),
    "caps": lambda p: caps(p),
    "underline": lambda p: underline(p),
}


def text_position(value):
    if not value:
        return None
    first = value.split()[0]
    if first == "super":
        return "super"
    if first == "sub":
        return "sub"
    m = re.match(r"^(-?[0-9.]+)%$", first)
    if not m or float(m.group(1)) == 0:
        return None
    return "raised" if float(m.group(1)) > 0 else "lowered"


def caps(p):
    parts = []
    t = p.get(q("fo:text-transform"), "none")
    if t != "none":
        parts.append(t)
    if p.get(q("fo:font-variant")) == "small-caps":
        parts.append("small-caps")
    return "+".join(parts) or None


def underline(p):
    style = p.get(q("style:text-underline-style"), "none")
    if style == "none":
        return None
    parts = [style]
    if p.get(q("style:text-underline-type")) == "double":
        parts.append("double")
    if p.get(q("style:text-underline-width"), "auto") not in ("auto", "normal"):
        parts.append(p.get(q("style:text-underline-width")))
    if p.get(q("style:text-underline-mode")) == "skip-white-space":
        parts.append("words")
    return "-".join(parts)


class Reader:
    """Walks a flat ODT document and fills a Reading."""

    def __init__(self, root):
        self.root = root
        self.styles = Styles(root)
        self.r = Reading()
        self.open_runs = {k: None for k in TEXT_KEYS}

    # -- runs ---------------------------------------------------------------

    def run_props(self, para_style, span_styles):
        p = dict(self.styles.props("paragraph", para_style, "text-properties"))
        for s in span_styles:
            p.update(self.styles.props("text", s, "text-properties"))
        return p

    def add_text(self, text, props, sink):
        if not text:
            return
        sink.append(text)
        for key, f in TEXT_KEYS.items():
            value = f(props)
            cur = self.open_runs[key]
            if value is None:
                self.open_runs[key] = None
                continue
            if cur is not None and cur[0] == value:
                cur[1].append(text)
            else:
                cur = (value, [text])
                self.open_runs[key] = cur
                self.r.runs[key].append(cur)

    def end_runs(self):
        self.open_runs = {k: None for k in TEXT_KEYS}

    # -- paragraph content ----------------------------------------------------

    def inline(self, el, para_style, spans, sink, where):
        """Text of a paragraph's content; records links, notes, fields..."""
        if el.text:
            self.add_text(el.text, self.run_props(para_style, spans), sink)
        for child in el:
            tag = child.tag
            if tag == q("text:span"):
                self.inline(child, para_style, spans + [child.get(q("text:style-name"))], sink, where)
            elif tag == q("text:a"):
                local = []
                style = child.get(q("text:style-name"))
                self.inline(child, para_style, spans + ([style] if style else []), local, where)
                sink.extend(local)
                href = child.get(q("xlink:href"), "")
                self.r.links.append((href, norm_space("".join(local)), where))
            elif tag == q("text:s"):
                self.add_text(" " * int(child.get(q("text:c"), "1")), self.run_props(para_style, spans), sink)
            elif tag == q("text:tab"):
                self.add_text("\t", self.run_props(para_style, spans), sink)
            elif tag == q("text:line-break"):
                sink.append("\n")
                if where == "body":
                    self.r.line_breaks += 1
            elif tag in (q("text:bookmark"), q("text:bookmark-start")):
                self.r.bookmarks.append(child.get(q("text:name")))
            elif tag == q("text:note"):
                body = child.find(q("text:note-body"))
                saved = self.open_runs
                self.end_runs()
                text = self.block_text(body, "note") if body is not None else ""
                self.open_runs = saved
                self.r.footnotes.append((child.get(q("text:note-class"), "footnote"), text))
                sink.append("\x00")  # a note cuts the paragraph's lead
            elif tag == q("draw:frame"):
                self.frame(child, where)
                sink.append("\x00")
            elif tag in FIELD_TAGS:
                self.field(child, where)
                sink.append("\x00")
            elif tag in (q("text:soft-page-break"), q("text:bookmark-end"), q("office:annotation"),
                         q("office:annotation-end"), q("text:change-start"), q("text:change-end"),
                         q("text:reference-mark"), q("text:reference-mark-start"),
                         q("text:reference-mark-end"), q("text:alphabetical-index-mark"),
                         q("text:toc-mark")):
                pass
            else:
                self.inline(child, para_style, spans, sink, where)
            if child.tail:
                self.add_text(child.tail, self.run_props(para_style, spans), sink)

    def field(self, el, where):
        kind = el.tag.split("}")[1]
        desc = kind
        if kind in ("date", "time"):
            if el.get(q("text:fixed")) == "true":
                desc += " fixed '%s'" % norm_space("".join(el.itertext()))
        elif kind == "page-number":
            select = el.get(q("text:select-page"), "current")
            if select != "current":
                desc += " " + select
        elif kind in ("user-defined", "variable-get", "variable-set", "user-field-get", "sequence",
                      "bookmark-ref", "reference-ref", "sequence-ref", "note-ref", "placeholder"):
            desc += " " + (el.get(q("text:name")) or el.get(q("text:ref-name")) or "")
        self.r.fields.append("%s%s" % (desc, "" if where == "body" else " (%s)" % where))

    def frame(self, el, where):
        image = el.find(q("draw:image"))
        obj = el.find(q("draw:object"))
        if obj is None:
            obj = el.find(q("draw:object-ole"))
        box = el.find(q("draw:text-box"))
        w, h = length_cm(el.get(q("svg:width"))), length_cm(el.get(q("svg:height")))
        if image is not None or obj is not None:
            self.r.pictures.append((w, h, where))
        if box is not None:
            self.block_text(box, where)

    # -- blocks ---------------------------------------------------------------

    def paragraph(self, el, where, list_info=None):
        style = el.get(q("text:style-name"))
        sink = []
        self.end_runs()
        self.inline(el, style, [], sink, where)
        self.end_runs()
        text = "".join(sink)
        if where == "body":
            self.r.words_text.append(text.replace("\x00", " "))
            pp = self.styles.props("paragraph", style, "paragraph-properties")
            if pp.get(q("fo:break-before")) == "page" or pp.get(q("fo:break-after")) == "page":
                self.r.page_breaks += 1
            spacing = line_spacing(pp)
            if spacing:
                self.r.spacing.append((spacing, short(text.replace("\x00", ""), 20)))
            lead = norm_space(text.split("\x00")[0])
            self.r.paragraph_leads.append(lead)
            if list_info is None and el.tag == q("text:h"):
                list_info = self.heading_numbering(el)
            if list_info is not None:
                info = dict(list_info)
                info["text"] = short(text.replace("\x00", ""), 24)
                info["lead"] = lead
                self.r.list_items.append(info)
        return text.replace("\x00", "")

    def heading_numbering(self, el):
        outline = self.styles.outline
        if outline is None:
            return None
        levels = {}
        for ls in outline:
            levels[ls.get(q("text:level"))] = ls
        if not any(ls.get(q("style:num-format")) for ls in levels.values()):
            return None
        level = el.get(q("text:outline-level"), "1")
        ls = levels.get(level)
        if ls is None:
            return None
        return level_info(ls, int(level), el.get(q("text:start-value")))

    def block_text(self, container, where, list_depth=0, list_style=None):
        """Walks block content (paragraphs, lists, tables); returns its text."""
        out = []
        for el in container:
            tag = el.tag
            if tag in (q("text:p"), q("text:h")):
                out.append(self.paragraph(el, where))
            elif tag == q("text:list"):
                out.append(self.list_block(el, where, list_depth + 1,
                                           el.get(q("text:style-name")) or list_style))
            elif tag == q("table:table"):
                out.append(self.table(el, where))
            elif tag == q("text:section") or tag == q("text:index-body"):
                out.append(self.block_text(el, where, list_depth, list_style))
            elif tag in (q("text:table-of-content"), q("text:alphabetical-index"), q("text:illustration-index")):
                body = el.find(q("text:index-body"))
                if body is not None:
                    out.append(self.block_text(body, where))
            elif tag == q("draw:frame"):
                self.frame(el, where)
        return "\n".join(t for t in out if t)

    def list_block(self, el, where, depth, list_style):
        out = []
        for item in el:
            if item.tag not in (q("text:list-item"), q("text:list-header")):
                continue
            start = item.get(q("text:start-value"))
            for child in item:
                if child.tag in (q("text:p"), q("text:h")):
                    info = None
                    if item.tag == q("text:list-item"):
                        pstyle = child.get(q("text:style-name"))
                        name = list_style or self.styles.attr("paragraph", pstyle, q("style:list-style-name"))
                        info = self.list_level(name, depth, start)
                    start = None
                    out.append(self.paragraph(child, where, info))
                elif child.tag == q("text:list"):
                    out.append(self.list_block(child, where, depth + 1,
                                               child.get(q("text:style-name")) or list_style))
                elif child.tag == q("table:table"):
                    out.append(self.table(child, where))
        return "\n".join(t for t in out if t)

    def list_level(self, name, depth, start_override):
        ls = self.styles.list_styles.get(name)
        if ls is not None:
            for lvl in ls:
                if lvl.get(q("text:level")) == str(depth):
                    return level_info(lvl, depth, start_override)
        return {"level": depth, "kind": "?", "format": "", "prefix": "", "suffix": "",
                "start": start_override or "1"}

    def table(self, el, where):
        columns = []
        for col in el.iter(q("table:table-column")):
            width = self.styles.props("table-column", col.get(q("table:style-name")),
                                      "table-column-properties").get(q("style:column-width"))
            columns.extend([length_cm(width)] * int(col.get(q("table:number-columns-repeated"), "1")))
        rows = []
        texts = []

        def walk_rows(container):
            for child in container:
                if child.tag == q("table:table-row"):
                    cells = []
                    for cell in child:
                        if cell.tag == q("table:table-cell"):
                            style = cell.get(q("table:style-name"))
                            cp = self.styles.props("table-cell", style, "table-cell-properties")
                            text = self.block_text(cell, where)
                            texts.append(text)
                            aligns = [self.styles.props("paragraph", p.get(q("text:style-name")),
                                                        "paragraph-properties").get(q("fo:text-align"), "start")
                                      for p in cell.iter(q("text:p"))]
                            cells.append({
                                "text": short(text, 40),
                                "span": (int(cell.get(q("table:number-rows-spanned"), "1")),
                                         int(cell.get(q("table:number-columns-spanned"), "1"))),
                                "align": normalize_align(aligns[0] if aligns else "start"),
                                "valign": cp.get(q("style:vertical-align"), "top") or "top",
                                "borders": borders(cp),
                                "shading": (cp.get(q("fo:background-color"), "transparent") or "transparent").lower(),
                            })
                    for _ in range(int(child.get(q("table:number-rows-repeated"), "1"))):
                        rows.append(cells)
                elif child.tag in (q("table:table-rows"), q("table:table-header-rows"), q("table:table-row-group")):
                    walk_rows(child)

        walk_rows(el)
        total = sum(c for c in columns if c) or 1.0
        self.r.tables.append({
            "where": where,
            "rows": len(rows),
            "columns": len(columns),
            "widths": [round(100 * (c or 0) / total) for c in columns],
            "cells": rows,
        })
        return "\n".join(texts)

    # -- document ---------------------------------------------------------

    def read(self):
        body = self.root.find(q("office:body")).find(q("office:text"))
        self.block_text(body, "body")
        masters = self.root.find(q("office:master-styles"))
        seen = set()
        if masters is not None:
            for page in masters:
                for part in page:
                    kind = part.tag.split("}")[1]
                    if kind not in ("header", "footer", "header-left", "footer-left",
                                    "header-first", "footer-first"):
                        continue
                    if part.get(q("style:display")) == "false":
                        continue
                    before = len(self.r.pictures)
                    text = norm_space(self.block_text(part, kind))
                    pictures = len(self.r.pictures) - before
                    entry = (kind.split("-")[0], text + (" [%d picture(s)]" % pictures if pictures else ""))
                    if entry not in seen and entry[1]:
                        seen.add(entry)
                        self.r.headers.append(entry)
        return self.r


FIELD_TAGS = {q("text:" + n) for n in (
    "date", "time", "page-number", "page-count", "page-continuation", "word-count", "character-count",
    "paragraph-count", "file-name", "title", "subject", "author-name", "author-initials", "sender-firstname",
    "sender-lastname", "chapter", "sequence", "user-defined", "variable-get", "variable-set",
    "user-field-get", "bookmark-ref", "reference-ref", "sequence-ref", "note-ref", "placeholder",
    "expression", "text-input", "drop-down", "database-display", "creation-date", "modification-date",
    "print-date", "initial-creator", "creator", "keywords", "description", "hidden-text",
    "conditional-text", "hidden-paragraph", "template-name", "sheet-name")}


def level_info(lvl, depth, start_override):
    tag = lvl.tag.split("}")[1]
    if tag == "list-level-style-bullet":
        return {"level": depth, "kind": "bullet", "format": lvl.get(q("text:bullet-char"), ""),
                "prefix": lvl.get(q("style:num-prefix"), ""), "suffix": lvl.get(q("style:num-suffix"), ""),
                "start": ""}
    if tag == "list-level-style-image":
        return {"level": depth, "kind": "image", "format": "", "prefix": "", "suffix": "", "start": ""}
    fmt = lvl.get(q("style:num-format"), "")
    return {"level": depth, "kind": "number" if fmt else "none", "format": fmt,
            "prefix": lvl.get(q("style:num-prefix"), ""), "suffix": lvl.get(q("style:num-suffix"), ""),
            "start": start_override or lvl.get(q("text:start-value"), "1"),
            "display": lvl.get(q("text:display-levels"), "1")}


def normalize_align(a):
    return {"left": "start", "right": "end"}.get(a, a)


def borders(cp):
    sides = []
    for side, attr in (("t", "fo:border-top"), ("b", "fo:border-bottom"), ("l", "fo:border-left"),
                       ("r", "fo:border-right")):
        v = cp.get(q(attr)) or cp.get(q("fo:border")) or "none"
        if v != "none" and not v.startswith("0pt") and not v.startswith("0in") and not v.startswith("0cm"):
            kind = "double" if "double" in v else "dashed" if "dash" in v else "dotted" if "dot" in v else "solid"
            sides.append(side + ("" if kind == "solid" else ":" + kind))
    return ",".join(sides) or "none"


def line_spacing(pp):
    lh = pp.get(q("fo:line-height"))
    if lh and lh not in ("100%", "normal"):
        if lh.endswith("%"):
            return "prop " + lh
        cm = length_cm(lh)
        return "exact %.2fcm" % cm if cm is not None else "exact " + lh
    least = pp.get(q("style:line-height-at-least"))
    if least and length_cm(least):
        return "at least %.2fcm" % length_cm(least)
    extra = pp.get(q("style:line-spacing"))
    if extra and length_cm(extra):
        return "leading %.2fcm" % length_cm(extra)
    return None


# ---------------------------------------------------------------------------
# Numbers shown, from LibreOffice's plain-text export


def attach_labels(reading, txt_lines):
    """Finds, for each list item, the label LibreOffice shows before its text."""
    lines = [norm_space(l) for l in txt_lines]
    pos = 0
    for item in reading.list_items:
        lead = item["lead"][:16]
        item["shown"] = "?"
        if not lead:
            continue
        for i in range(pos, min(len(lines), pos + 80)):
            k = lines[i].find(lead)
            if k >= 0:
                item["shown"] = lines[i][:k].strip()
                pos = i + 1
                break


# ---------------------------------------------------------------------------
# Comparison of two readings


def words(reading):
    text = " ".join(reading.words_text)
    text = text.replace("\u00ad", "").replace("\u2011", "-")
    return text.split()


def compare_seq(a, b, fmt, details, what="items"):
    """Short description of the differences between two lists, or None."""
    if a == b:
        return None
    sm = difflib.SequenceMatcher(a=a, b=b, autojunk=False)
    lost, added, changed = [], [], []
    for op, i1, i2, j1, j2 in sm.get_opcodes():
        if op == "delete":
            lost.extend(a[i1:i2])
        elif op == "insert":
            added.extend(b[j1:j2])
        elif op == "replace":
            if i2 - i1 == j2 - j1:
                changed.extend(zip(a[i1:i2], b[j1:j2]))
            else:
                lost.extend(a[i1:i2])
                added.extend(b[j1:j2])
    parts = []
    if lost:
        parts.append("lost %d of %d %s: %s" % (len(lost), len(a), what, "; ".join(fmt(x) for x in lost[:details])
                                               + ("; …" if len(lost) > details else "")))
    if changed:
        parts.append("%d changed: %s" % (len(changed), "; ".join("%s → %s" % (fmt(x), fmt(y))
                                                                for x, y in changed[:details])
                                         + ("; …" if len(changed) > details else "")))
    if added:
        parts.append("%d added: %s" % (len(added), "; ".join(fmt(x) for x in added[:details])
                                       + ("; …" if len(added) > details else "")))
    return " | ".join(parts)


def compare(a, b, details):
    """Returns {feature: (present in original, difference or None)}."""
    out = {}

    wa, wb = words(a), words(b)
    out["words"] = (bool(wa), compare_seq(wa, wb, lambda w: "'%s'" % w, details, "words"))

    def char_counts(r):
        text = " ".join(r.words_text)
        return {name: text.count(c) for c, name in SPECIAL_CHARS.items()}

    ca, cb = char_counts(a), char_counts(b)
    diff = ["%s %d → %d" % (n, ca[n], cb[n]) for n in ca if ca[n] != cb[n]]
    out["chars"] = (any(ca.values()), ", ".join(diff) or None)

    la = [("link", h, t) for h, t, _ in a.links] + [("bookmark", n, "") for n in sorted(set(a.bookmarks))
                                                  if any(h == "#" + n for h, _, _ in a.links)]
    lb = [("link", h, t) for h, t, _ in b.links] + [("bookmark", n, "") for n in sorted(set(b.bookmarks))
                                                  if any(h == "#" + n for h, _, _ in a.links)]
    out["links"] = (bool(la), compare_seq(la, lb, lambda x: ("%s '%s'" % (x[1], short(x[2], 20)))
                                          if x[0] == "link" else "bookmark " + x[1], details, "links"))

    def pics(r):
        return [(round(w or 0, 1), round(h or 0, 1), where) for w, h, where in r.pictures]

    pa, pb = pics(a), pics(b)
    out["pictures"] = (bool(pa), compare_seq(pa, pb, lambda p: "%.1fx%.1fcm%s" % (
        p[0], p[1], "" if p[2] == "body" else " in " + p[2]), details, "pictures"))

    out["tables"] = (bool(a.tables), compare_tables(a.tables, b.tables, details))

    for key in ("highlight", "hidden", "position", "caps", "underline"):
        ra = [(v, norm_space("".join(t))) for v, t in a.runs[key]]
        rb = [(v, norm_space("".join(t))) for v, t in b.runs[key]]
        ra = [x for x in ra if x[1]]
        rb = [x for x in rb if x[1]]
        out[key] = (bool(ra), compare_seq(ra, rb, lambda x: "%s '%s'" % (x[0], short(x[1], 20)), details, "runs"))

    def items(r):
        # A bullet is judged by what LibreOffice shows: the same dot comes
        # from U+2022, or from U+00B7 or U+F0B7 in a symbol font.
        return [(i["level"], "bullet", "", "", "", "", i.get("shown", "?"), i["text"]) if i["kind"] == "bullet"
                else (i["level"], i["kind"], i["format"], i["prefix"], i["suffix"], i["start"], i.get("shown", "?"),
                      i["text"]) for i in r.list_items]

    ia, ib = items(a), items(b)
    out["lists"] = (bool(ia), compare_seq(ia, ib, fmt_item, details, "items"))

    out["headers"] = (bool(a.headers), compare_seq(a.headers, b.headers,
                                                   lambda h: "%s '%s'" % (h[0], short(h[1], 40)), details, "parts"))
    fa = [(c, norm_space(t)) for c, t in a.footnotes]
    fb = [(c, norm_space(t)) for c, t in b.footnotes]
    out["footnotes"] = (bool(fa), compare_seq(fa, fb, lambda f: "%s '%s'" % (f[0], short(f[1], 30)),
                                              details, "notes"))
    out["fields"] = (bool(a.fields), compare_seq(a.fields, b.fields, lambda f: f, details, "fields"))

    ba = (a.page_breaks, a.line_breaks)
    bb = (b.page_breaks, b.line_breaks)
    bdiff = []
    if ba[0] != bb[0]:
        bdiff.append("page breaks %d → %d" % (ba[0], bb[0]))
    if ba[1] != bb[1]:
        bdiff.append("line breaks %d → %d" % (ba[1], bb[1]))
    out["breaks"] = (any(ba), ", ".join(bdiff) or None)

    out["spacing"] = (bool(a.spacing), compare_seq(a.spacing, b.spacing,
                                                   lambda s: "%s '%s'" % s, details, "paragraphs"))
    return out


def fmt_item(i):
    level, kind, fmt, prefix, suffix, start, shown, text = i
    desc = "L%d %s" % (level, kind if kind != "number" else "%s%s%s" % (prefix, fmt, suffix))
    if kind == "number" and start not in ("", "1"):
        desc += " from %s" % start
    return "%s [%s] '%s'" % (desc, shown, short(text, 16))


def compare_tables(ta, tb, details):
    if len(ta) != len(tb):
        return "%d table(s) → %d" % (len(ta), len(tb))
    parts = []
    for n, (x, y) in enumerate(zip(ta, tb), 1):
        d = []
        if (x["rows"], x["columns"]) != (y["rows"], y["columns"]):
            d.append("%dx%d → %dx%d" % (x["rows"], x["columns"], y["rows"], y["columns"]))
        if [c for c in x["widths"]] != y["widths"] and not all(abs(p - r) <= 2 for p, r in zip(x["widths"], y["widths"])):
            d.append("column widths %s%% → %s%%" % (x["widths"], y["widths"]))
        for key, label in (("text", "text"), ("span", "merge"), ("align", "alignment"), ("valign", "vertical"),
                           ("borders", "borders"), ("shading", "shading")):
            diffs = []
            for r, (ra, rb) in enumerate(zip(x["cells"], y["cells"]), 1):
                if len(ra) != len(rb) and key == "text":
                    diffs.append("row %d: %d cells → %d" % (r, len(ra), len(rb)))
                    continue
                for c, (ca, cb) in enumerate(zip(ra, rb), 1):
                    if ca[key] != cb[key]:
                        diffs.append("r%dc%d %s → %s" % (r, c, fmt_cell(key, ca[key]), fmt_cell(key, cb[key])))
            if diffs:
                d.append("%s: %s" % (label, "; ".join(diffs[:details]) + ("; …(%d)" % len(diffs)
                                                                           if len(diffs) > details else "")))
        if d:
            parts.append("table %d: %s" % (n, " | ".join(d)))
    return " || ".join(parts) or None


def fmt_cell(key, v):
    if key == "text":
        return "'%s'" % short(v, 16)
    if key == "span":
        return "%dx%d" % v
    return str(v)


# ---------------------------------------------------------------------------
# Running the tools


def run_soffice(soffice, profile, fmt, outdir, files):
    cmd = [soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", fmt,
           "--outdir", outdir] + files
    res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if res.returncode != 0:
        sys.stderr.write(res.stderr.decode(errors="replace"))
        raise SystemExit("office-compare: soffice failed (%d)" % res.returncode)


def export(tool, path):
    res = subprocess.run([tool, "--rtf", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if res.returncode != 0:
        return None, res.stderr.decode(errors="replace").strip().splitlines()[-1:] or ["failed"]
    return res.stdout, None


def read_doc(fodt, txt):
    root = ET.parse(fodt).getroot()
    reading = Reader(root).read()
    if os.path.exists(txt):
        with open(txt, encoding="utf-8-sig", errors="replace") as f:
            attach_labels(reading, f.read().splitlines())
    return reading


def main():
    if hasattr(signal, "SIGPIPE"):
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="+", metavar="FILE.rtf")
    ap.add_argument("--export", default=os.path.join(os.path.dirname(here), "build", "causelin-export"),
                    help="the causelin-export program (default: build/causelin-export)")
    ap.add_argument("--soffice", default="soffice")
    ap.add_argument("--keep", metavar="DIR", help="keep the intermediate files in DIR")
    ap.add_argument("--details", type=int, default=3, help="differences shown per feature (default 3)")
    args = ap.parse_args()

    if not os.access(args.export, os.X_OK):
        raise SystemExit("office-compare: %s is not an executable (build it, or give --export)" % args.export)
    if not shutil.which(args.soffice):
        raise SystemExit("office-compare: soffice not found (apt-get install libreoffice-writer-nogui)")

    work = args.keep or tempfile.mkdtemp(prefix="office-compare.")
    os.makedirs(work, exist_ok=True)
    dirs = {k: os.path.join(work, k) for k in ("original", "ours", "again", "lo-original", "lo-ours")}
    for d in dirs.values():
        os.makedirs(d, exist_ok=True)
    profile = "file://" + os.path.join(work, "profile")

    names = []
    export_error = {}
    resave = {}
    for path in args.files:
        name = os.path.splitext(os.path.basename(path))[0]
        while name in names:
            name += "_"
        names.append(name)
        shutil.copyfile(path, os.path.join(dirs["original"], name + ".rtf"))
        saved, err = export(args.export, path)
        if saved is None:
            export_error[name] = err[0]
            continue
        ours = os.path.join(dirs["ours"], name + ".rtf")
        with open(ours, "wb") as f:
            f.write(saved)
        again, err = export(args.export, ours)
        if again is None:
            resave[name] = "our save does not load: " + err[0]
        elif again != saved:
            with open(os.path.join(dirs["again"], name + ".rtf"), "wb") as f:
                f.write(again)
            n = next(i for i in range(min(len(again), len(saved)) + 1)
                     if i == min(len(again), len(saved)) or again[i] != saved[i])
            resave[name] = "second save differs (%d → %d bytes, first at byte %d)" % (len(saved), len(again), n)
        else:
            resave[name] = None

    for src, dst in (("original", "lo-original"), ("ours", "lo-ours")):
        files = sorted(os.path.join(dirs[src], f) for f in os.listdir(dirs[src]) if f.endswith(".rtf"))
        if files:
            run_soffice(args.soffice, profile, "fodt", dirs[dst], files)
            run_soffice(args.soffice, profile, "txt:Text (encoded):UTF8", dirs[dst], files)

    results = {}
    width = max(len(f) for f, _ in FEATURES)
    for name in names:
        print("== %s" % name)
        if name in export_error:
            print("  %-*s  our export failed: %s" % (width, "resave", export_error[name]))
            results[name] = None
            continue
        try:
            a = read_doc(os.path.join(dirs["lo-original"], name + ".fodt"),
                         os.path.join(dirs["lo-original"], name + ".txt"))
            b = read_doc(os.path.join(dirs["lo-ours"], name + ".fodt"),
                         os.path.join(dirs["lo-ours"], name + ".txt"))
        except (OSError, ET.ParseError) as e:
            print("  LibreOffice's reading could not be compared: %s" % e)
            results[name] = None
            continue
        res = compare(a, b, args.details)
        res["resave"] = (True, resave[name])
        results[name] = res
        for feature, _ in FEATURES:
            present, diff = res[feature]
            state = diff if diff else ("same" if present else "same (none)")
            print("  %-*s  %s" % (width, feature, state))

    # Summary table
    print()
    print("Summary: '=' same, '.' none in either, 'X' differs, '!' not compared")
    cols = [f for f, _ in FEATURES]
    heads = [f[:4] for f in cols]
    namew = max(len(n) for n in names)
    print("%-*s  %s" % (namew, "", " ".join("%-4s" % h for h in heads)))
    failures = 0
    for name in names:
        res = results[name]
        cells = []
        for f in cols:
            if res is None:
                cells.append("!")
                failures += 1
                continue
            present, diff = res[f]
            if diff:
                cells.append("X")
                failures += 1
            else:
                cells.append("=" if present else ".")
        print("%-*s  %s" % (namew, name, " ".join("%-4s" % c for c in cells)))
    totals = []
    for f in cols:
        n = sum(1 for name in names if results[name] is None or results[name][f][1])
        totals.append(str(n) if n else "")
    print("%-*s  %s" % (namew, "differs", " ".join("%-4s" % t for t in totals)))
    print()
    print("Features: " + "; ".join("%s = %s" % (f[:4], d) for f, d in FEATURES))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("Intermediate files kept in %s" % work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
