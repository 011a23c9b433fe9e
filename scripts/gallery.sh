#!/bin/sh
# gallery.sh [BUILD] [DIR]: runs every shipped macro on the sample runs in
# automatic mode and writes one contact sheet, DIR/gallery.html: every
# picture the macros saved, each under the command lines that drew it and
# the program call that ran the macro.  Open the page in a browser.
#
# BUILD is a build folder holding the program (default build/release, as
# ./run.sh leaves it); DIR (default build/gallery) gets a fresh program
# folder of its own in DIR/folder, so the main job's folder is not touched.
# A macro that saves no picture itself is run from a copy of its lines that
# ends with "SAVS" (the lines of a macro meant to be called with ":", every
# line over the previous one, joined into one line of overlaid groups).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
DIR=${2:-$ROOT/build/gallery}
if [ ! -x "$BUILD/zorvantix" ]; then
  echo "gallery: no program in $BUILD (build it first, e.g. ./run.sh)" >&2
  exit 2
fi
BUILD=$(cd "$BUILD" && pwd)
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
# Only a folder this script made is emptied.
if [ -e "$DIR/folder" ] && [ ! -e "$DIR/.gallery" ]; then
  echo "gallery: $DIR/folder exists and was not made by gallery.sh; choose another DIR" >&2
  exit 2
fi
rm -rf "$DIR/folder"
touch "$DIR/.gallery"
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$DIR/folder" >/dev/null
cd "$DIR/folder"
rm -f PRTFIL/*.PNG PRTFIL/*.BMP PRTFIL/*.png PRTFIL/*.bmp

html_escape() {
  sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'
}

SHEET="$DIR/gallery.html"
BODY=$(mktemp)
failed=0
count=0
own=0

# The picture file SAVS wrote for NAME (PNG or BMP by the settings).
picture_of() {
  for ext in PNG BMP png bmp; do
    if [ -f "PRTFIL/$1.$ext" ]; then
      echo "PRTFIL/$1.$ext"
      return
    fi
  done
}

# One picture on the sheet: name, the command lines (file), the call.
add_picture() {
  name=$1
  lines=$2
  call=$3
  pic=$(picture_of "$name")
  {
    echo "<figure>"
    if [ -n "$pic" ]; then
      echo "<a href=\"folder/$pic\"><img src=\"folder/$pic\" alt=\"$name\"></a>"
    else
      echo "<div class=\"missing\">no picture $name</div>"
    fi
    echo "<figcaption><b>$name</b><pre>$(html_escape < "$lines")</pre>"
    echo "<code>$(echo "$call" | html_escape)</code></figcaption>"
    echo "</figure>"
  } >> "$BODY"
  count=$((count + 1))
}

for macro in MACROS/*.CMD; do
  m=$(basename "$macro" .CMD)
  case $m in
    STABLTY) data=26121200.CNV ;;
    *) data=26121200.SYN ;;
  esac
  echo "<h2>$m on $data</h2>" >> "$BODY"
  if grep -q '^SAVS ' "$macro"; then
    run_line="$m."
  else
    # A copy of the macro's lines with SAVS at the end (a macro cannot call
    # another one).  Names are short: GAL1, ...
    own=$((own + 1))
    if grep -q "Call as \"$m:\"" "$macro"; then
      # Every line over the previous one: one line of groups, the last
      # group first ("&" overlays, and the groups run from the last).
      { grep -v '^#' "$macro" | tr -d '\r' | grep -v '^$' | sed '1!G;h;$!d' | paste -sd'&' -
        printf 'SAVS GAL%s\n' "$own"; } > "MACROS/GAL$own.CMD"
    else
      { grep -v '^#' "$macro" | tr -d '\r' | grep -v '^$'; printf 'SAVS GAL%s\n' "$own"; } > "MACROS/GAL$own.CMD"
    fi
    run_line="GAL$own."
  fi
  call="./zorvantix $data $run_line"
  [ "$run_line" = "$m." ] || call="$call  (the lines of $m, then SAVS GAL$own)"
  status=0
  ZV_KIT_HEADLESS=1 ./zorvantix "$data" "$run_line" > "$DIR/$m.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "gallery: $call ended with status $status (output in $DIR/$m.out)" >&2
    echo "<p class=\"failed\">$call ended with status $status</p>" >> "$BODY"
    failed=1
  fi
  # The command lines since the previous SAVS belong to each picture.
  lines=$(mktemp)
  if [ "$run_line" = "$m." ]; then
    : > "$lines"
    while IFS= read -r l || [ -n "$l" ]; do
      l=$(printf '%s' "$l" | tr -d '\r')
      case $l in
        '#'*|'') continue ;;
        EMAC) continue ;;
        'SAVS '*)
          add_picture "${l#SAVS }" "$lines" "$call"
          : > "$lines"
          ;;
        *) printf '%s\n' "$l" >> "$lines" ;;
      esac
    done < "$macro"
  else
    grep -v '^#' "$macro" | tr -d '\r' | grep -v '^EMAC$' | grep -v '^$' > "$lines" || true
    add_picture "GAL$own" "$lines" "$call"
  fi
  rm -f "$lines"
done

{
  cat <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>ZORVANTIX gallery</title>
<style>
body { font-family: sans-serif; margin: 1em; }
figure { display: inline-block; vertical-align: top; margin: 0.5em; width: 420px; }
img { width: 420px; border: 1px solid #888; }
pre { margin: 0.2em 0; white-space: pre-wrap; }
.missing, .failed { color: #b00; }
</style></head><body>
<h1>ZORVANTIX gallery: the shipped macros on the sample runs</h1>
EOF
  echo "<p>$count pictures, made $(date -u '+%Y-%m-%d %H:%M UTC') by scripts/gallery.sh in $DIR/folder.</p>"
  cat "$BODY"
  echo "</body></html>"
} > "$SHEET"
rm -f "$BODY"
echo "contact sheet: $SHEET ($count pictures)"
exit $failed
