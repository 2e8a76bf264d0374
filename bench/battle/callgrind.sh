#!/bin/sh
# Instructions per battle tick at levels 1, 50 and 100, counted by callgrind inside BattleBench::tick,
# compared with the committed baseline: more than 2 % above it fails. --update rewrites the baseline.
# Usage: callgrind.sh PATH/TO/battle_ticks [--update]
set -eu
ticks_program=$1
update=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
baseline=$here/callgrind-baseline.txt
ticks=3600
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
results=""
for level in 1 50 100; do
    valgrind --tool=callgrind --callgrind-out-file="$work/out.$level" \
        --toggle-collect='BattleBench::tick()' "$ticks_program" "$level" "$ticks" >/dev/null 2>"$work/log.$level" || {
        cat "$work/log.$level" >&2
        exit 1
    }
    total=$(sed -n 's/^totals: \([0-9]*\).*/\1/p' "$work/out.$level")
    per_tick=$((total / ticks))
    results="$results$level $per_tick
"
    if [ "$update" != "--update" ]; then
        expected=$(awk -v l="$level" '$1 == l { print $2 }' "$baseline")
        if [ -z "$expected" ]; then
            echo "level $level: no baseline in $baseline" >&2
            status=1
            continue
        fi
        limit=$((expected + expected / 50))
        verdict=ok
        if [ "$per_tick" -gt "$limit" ]; then
            verdict="FAIL (more than 2 % above the baseline)"
            status=1
        fi
        echo "level $level: $per_tick instructions per tick, baseline $expected: $verdict"
    fi
done

if [ "$update" = "--update" ]; then
    {
        echo "# level instructions-per-tick (callgrind inside BattleBench::tick, $ticks ticks, active bot, fresh profile;"
        echo "# default preset: RelWithDebInfo, g++)"
        printf "%s" "$results"
    } >"$baseline"
    echo "baseline updated:"
    cat "$baseline"
fi
exit $status
