#!/bin/sh
# Instructions spent drawing N sprites through the scene graph over the same quads sent to SDL
# directly, measured with callgrind (target: ratio <= 1.2).
#   bench/render/callgrind.sh [path/to/bench_render] [N] [FRAMES]
set -eu
BIN=${1:-build/default/bench/render/bench_render}
N=${2:-10000}
FRAMES=${3:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

count() { # mode function
    valgrind --tool=callgrind --callgrind-out-file="$OUT/$1.out" --toggle-collect="*$2*" \
        "$BIN" --frames "$1" "$N" "$FRAMES" >"$OUT/$1.log" 2>&1 || { cat "$OUT/$1.log" >&2; exit 1; }
    sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$OUT/$1.out" | tail -n 1
}

SCENE=$(count scene drawSceneFrame)
DIRECT=$(count direct drawDirectFrame)
grep "draw calls" "$OUT/scene.log" || true
awk -v s="$SCENE" -v d="$DIRECT" -v n="$N" 'BEGIN {
    r = s / d
    printf "N = %d: scene graph %d instructions, direct %d, ratio %.3f (target <= 1.2)\n", n, s, d, r
    exit (r <= 1.2) ? 0 : 2
}'
