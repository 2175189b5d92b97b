#!/bin/sh
# Regenerates the real-world template fixtures of tests/data/rtf/real/ from the
# sources of tools/real-templates/:
#   NAME.html      converted by LibreOffice Writer (HTML import, RTF export);
#   NAME.fodt      flat ODT written by hand, converted by LibreOffice Writer;
#   NAME.md        converted by pandoc (-s -t rtf);
#   NAME.rtf.in    RTF written by hand in the style of a word processor or mail
#                  program, copied with its pictures filled in (fill.py).
# Pictures come from tools/real-templates/images/; a missing one is drawn
# again with ImageMagick, and the metafiles (.wmf, .emf) are built from the
# PNG of the same name (metafile.py).
#
# Needs: soffice (libreoffice-writer-nogui), pandoc, python3; ImageMagick only
# to redraw pictures. The tests use the committed output and need none of them.
#
# usage: tools/make-real-templates.sh [NAME ...]   (default: every source)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src=$here/real-templates
img=$src/images
out=$(dirname "$here")/tests/data/rtf/real
work=$(mktemp -d /tmp/real-templates.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
profile=file://$work/profile

need() {
    command -v "$1" >/dev/null 2>&1 || { echo "make-real-templates: $1 is needed ($2)" >&2; exit 1; }
}

# Pictures: small logos, drawn once and committed.
draw_picture() {
    name=$1
    shift
    [ -e "$img/$name" ] && return 0
    need convert "ImageMagick, to draw $name"
    convert "$@" "$img/$name"
    echo "drew $name"
}

metafile() {
    kind=$1 stem=$2
    [ -e "$img/$stem.$kind" ] && return 0
    need convert "ImageMagick, to read $stem's pixels"
    for pic in "$img/$stem.png" "$img/$stem.jpg"; do
        [ -e "$pic" ] && break
    done
    size=$(identify -format '%w %h' "$pic")
    convert "$pic" -depth 8 "rgb:$work/$stem.rgb"
    # shellcheck disable=SC2086
    python3 "$src/metafile.py" "$kind" $size "$work/$stem.rgb" "$img/$stem.$kind"
    echo "built $stem.$kind"
}

mkdir -p "$img"
draw_picture logo_bleu.png -size 96x32 xc:white -fill '#1f4e79' -draw 'roundrectangle 1,1 94,30 6,6' \
    -fill white -draw 'rectangle 10,9 22,23' -fill '#f0a030' -draw 'circle 36,16 42,16' \
    -fill white -draw 'rectangle 50,12 86,14' -draw 'rectangle 50,18 78,20' -colors 8 -strip PNG8:-
draw_picture signature.png -size 80x40 xc:white -stroke '#203060' -strokewidth 2 -fill none \
    -draw 'bezier 4,30 20,2 30,38 44,14' -draw 'bezier 44,14 54,2 62,34 76,20' -colors 4 -strip PNG8:-
draw_picture tampon.jpg -size 64x48 "gradient:#c0392b-#f5b041" -fill white -draw 'circle 32,24 32,8' \
    -fill '#c0392b' -draw 'circle 32,24 32,16' -strip -quality 70 -sampling-factor 2x2 JPEG:-
draw_picture coche.jpg -size 48x48 'xc:#2e7d32' -fill white -draw 'polygon 10,26 20,36 38,14 34,10 20,28 14,22' \
    -strip -quality 75 JPEG:-
metafile wmf logo_bleu
metafile wmf signature
metafile emf signature
metafile wmf tampon

# Which sources: the names given, or all.
if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(cd "$src" && ls *.html *.fodt *.md *.rtf.in 2>/dev/null | sed -e 's/\.rtf\.in$//' -e 's/\.[a-z]*$//')
fi

mkdir -p "$out" "$work/html" "$work/fodt" "$work/lo"
for name in $names; do
    if [ -e "$src/$name.html" ]; then
        cp "$src/$name.html" "$work/html/"
    elif [ -e "$src/$name.fodt" ]; then
        python3 "$src/fill.py" "$src/$name.fodt" "$work/fodt/$name.fodt" "$img"
    elif [ -e "$src/$name.md" ]; then
        need pandoc "for $name.md"
        (cd "$src" && pandoc -s -f markdown -t rtf "$name.md" -o "$out/$name.rtf")
        echo "pandoc: $name.rtf"
    elif [ -e "$src/$name.rtf.in" ]; then
        python3 "$src/fill.py" "$src/$name.rtf.in" "$out/$name.rtf" "$img"
        echo "by hand: $name.rtf"
    else
        echo "make-real-templates: no source for $name" >&2
        exit 1
    fi
done

# LibreOffice: one run per import filter. The HTML files name their pictures
# relative to the sources' folder, so they are converted from a copy of it.
lo() {
    soffice "-env:UserInstallation=$profile" --headless "$@" >"$work/lo.log" 2>&1 ||
        { cat "$work/lo.log" >&2; exit 1; }
}
if ls "$work/html/"*.html >/dev/null 2>&1; then
    need soffice "LibreOffice Writer, for the .html sources"
    ln -s "$img" "$work/html/images"
    lo --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$work/lo" "$work/html/"*.html
fi
if ls "$work/fodt/"*.fodt >/dev/null 2>&1; then
    need soffice "LibreOffice Writer, for the .fodt sources"
    lo --convert-to rtf --outdir "$work/lo" "$work/fodt/"*.fodt
fi
for f in "$work/lo/"*.rtf; do
    [ -e "$f" ] || continue
    cp "$f" "$out/"
    echo "LibreOffice: $(basename "$f")"
done
