#!/usr/bin/env bash
# Every performance figure in one run, each beside its target:
#   1. the analysis chain against the floor loop on both benchmark pages, with
#      each stage's share and the OpenCV contour detector where it is built
#      (fringe_bench, best of the repetitions);
#   2. fringe detect on a 2000 x 1500 PNG against libvips decoding the same
#      file, side by side (hyperfine), and its peak memory against three
#      decoded frames plus 64 MiB (GNU time), and detection's own peak in
#      decoded frames on that page and a 600 dpi scan when present;
#   3. a batch of 100 pages with two workers against one;
#   4. the chain of the Windows build under Wine against the native one, when
#      build/windows holds the chain timer;
#   5. every print found and refined on the 600 dpi A4 album scan against
#      libvips decoding it, and the peak memory against the decoded frame
#      (skipped when ../shared/realscans is absent);
#   6. the review page's 200-page grid opening in Debian's Chromium, against
#      its target of 2 s (the browser test, judged here and only here).
# Builds the release preset's benchmark and tool first. Other work on the
# machine slows every figure: the load average is printed with each part.
#
#   scripts/bench.sh            FRINGE_BENCH_REPETITIONS (5), FRINGE_BENCH_RUNS (10)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions="${FRINGE_BENCH_REPETITIONS:-5}"
runs="${FRINGE_BENCH_RUNS:-10}"
bin=build/release/bin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in hyperfine vips jq /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is needed" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release -j "${FRINGE_JOBS:-2}" --target fringe_bench fringe_chain_timer \
  fringe Fringe fringe_make_pages >/dev/null

load() { echo "(load average $(cut -d' ' -f1-3 /proc/loadavg))"; }
# verdict VALUE OP LIMIT: "met" or "NOT met".
verdict() { awk -v v="$1" -v l="$3" -v op="$2" \
  'BEGIN { ok = (op == "<=") ? (v <= l) : (v >= l); print ok ? "met" : "NOT met" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== 1. Analysis chain against the floor loop $(load)"
"$bin/fringe_bench" --benchmark_min_time=0.2 --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=false | tee "$work/chain.txt" |
  sed -n '/^CPU time per frame/,$p'

echo
echo "== 2. fringe detect against libvips decoding the same file $(load)"
page="$work/page.png"
vips thumbnail samples/scan.jpg "$page" 2000 --height 1500 --size force
echo "page: $(vipsheader "$page")"
hyperfine -N --warmup 3 --runs "$((runs * 2))" --export-json "$work/tool.json" \
  "vips avg $page" "$bin/fringe detect -q $page" "$bin/fringe detect -q --raw $page" \
  >"$work/hyperfine.txt"
median() { jq -r ".results[$1].median" "$work/tool.json"; }
decode="$(median 0)"
detect="$(median 1)"
raw="$(median 2)"
printf '  vips avg (decode, one read)   %8.1f ms\n' "$(awk -v t="$decode" 'BEGIN { print t * 1000 }')"
printf '  fringe detect                 %8.1f ms\n' "$(awk -v t="$detect" 'BEGIN { print t * 1000 }')"
printf '  fringe detect --raw           %8.1f ms\n' "$(awk -v t="$raw" 'BEGIN { print t * 1000 }')"
detectRatio="$(ratio "$detect" "$decode")"
echo "  detect / decode        $detectRatio  (at most 1.3: $(verdict "$detectRatio" "<=" 1.3))"
echo "  detect --raw / decode  $(ratio "$raw" "$decode")"

peak=0
for _ in 1 2 3; do
  kb="$(/usr/bin/time -f %M "$bin/fringe" detect -q "$page" 2>&1 >/dev/null | tail -n 1)"
  ((kb > peak)) && peak=$kb
done
frame=$((2000 * 1500 * 3))
limit=$((3 * frame + 64 * 1024 * 1024))
peakBytes=$((peak * 1024))
echo "  peak RSS $((peakBytes / 1048576)) MiB, limit 3 x $((frame / 1000)) kB + 64 MiB =" \
  "$((limit / 1048576)) MiB: $(verdict "$peakBytes" "<=" "$limit")"


# Detection's own memory: the peak above that of a run on a tiny page, in
# decoded frames (target at most 1.5: one copy of the frame and the rest).
peakKb() {
  local best=0 kb
  for _ in 1 2 3; do
    kb="$(/usr/bin/time -f %M "$bin/fringe" detect -q "$1" 2>&1 >/dev/null | tail -n 1)"
    ((kb > best)) && best=$kb
  done
  echo "$best"
}
vips crop "$page" "$work/tiny.png" 0 0 64 48
baseKb="$(peakKb "$work/tiny.png")"
frameRatio() {
  local file="$1" name="$2" width height bands kb ratio
  width="$(vipsheader -f width "$file")"
  height="$(vipsheader -f height "$file")"
  bands="$(vipsheader -f bands "$file")"
  kb="$(peakKb "$file")"
  ratio="$(awk -v p="$kb" -v b="$baseKb" -v f="$((width * height * bands))" \
    'BEGIN { printf "%.2f", (p - b) * 1024 / f }')"
  echo "  $name ${width} x ${height}: peak $((kb / 1024)) MiB, $((baseKb / 1024)) MiB on a tiny page;" \
    "detection $ratio frames (at most 1.5: $(verdict "$ratio" "<=" 1.5))"
}
frameRatio "$page" "generated page"
realscan=/work/shared/realscans/zfdang_1990_scan0004.jpg
if [ -f "$realscan" ]; then frameRatio "$realscan" "600 dpi scan"; fi

echo
echo "== 3. 100 pages, two workers against one $(load)"
mkdir "$work/batch"
for i in $(seq -w 1 100); do cp "$page" "$work/batch/page$i.png"; done
# A page's own work spreads over the cores it is given, so the one-worker run
# is held to one core: the figure is how the workers scale with the cores.
hyperfine -N --warmup 1 --runs "$((runs / 2 > 2 ? runs / 2 : 3))" --export-json "$work/batch.json" \
  "taskset -c 0 $bin/fringe detect -q -j1 $work/batch" "$bin/fringe detect -q -j2 $work/batch" \
  >"$work/batch.txt"
one="$(jq -r '.results[0].median' "$work/batch.json")"
two="$(jq -r '.results[1].median' "$work/batch.json")"
printf '  -j1 on one core %.2f s, -j2 %.2f s\n' "$one" "$two"
speedup="$(ratio "$one" "$two")"
echo "  throughput -j2 / -j1  $speedup  (at least 1.8: $(verdict "$speedup" ">=" 1.8))"

echo
echo "== 4. The chain under Wine against the native chain $(load)"
exe=build/windows/bin/fringe_chain_timer.exe
if [[ -f "$exe" ]] && command -v wine >/dev/null; then
  "$bin/fringe_chain_timer" "$((runs * 3))" | tee "$work/native.txt"
  sh cmake/wine-run.sh "$exe" "$((runs * 3))" | tr -d '\r' | tee "$work/wine.txt"
  join <(tail -n +2 "$work/native.txt" | awk '{ print $1, $2 }' | sort) \
    <(tail -n +2 "$work/wine.txt" | awk '{ print $1, $2 }' | sort) |
    while read -r name native wine; do
      echo "  $name  Wine / native chain $(ratio "$wine" "$native")"
    done
else
  echo "  skipped: build the windows preset's fringe_chain_timer and install Wine"
fi

echo
echo "== 5. Every print on a 600 dpi A4 album scan against libvips decoding it $(load)"
album="${FRINGE_REALSCANS:-../shared/realscans}/zfdang_1990_scan0004.jpg"
[[ -f "$album" ]] || album="/work/shared/realscans/zfdang_1990_scan0004.jpg"
if [[ -f "$album" ]]; then
  echo "page: $(vipsheader "$album")"
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/album.json" \
    "vips avg $album" "$bin/fringe detect -q $album" \
    "$bin/fringe detect -q --single --raw $album" >"$work/album.txt"
  albumMedian() { jq -r ".results[$1].median" "$work/album.json"; }
  decode="$(albumMedian 0)"
  prints="$(albumMedian 1)"
  printf '  vips avg (decode, one read)   %8.1f ms\n' "$(awk -v t="$decode" 'BEGIN { print t * 1000 }')"
  printf '  fringe detect (every print)   %8.1f ms, %s prints\n' \
    "$(awk -v t="$prints" 'BEGIN { print t * 1000 }')" \
    "$("$bin/fringe" detect -q --json "$album" | jq '.photos | length')"
  albumRatio="$(ratio "$prints" "$decode")"
  echo "  prints / decode        $albumRatio  (at most 1.5: $(verdict "$albumRatio" "<=" 1.5))"
  # What no print finding can go below: the page decoded and the module run
  # once over all of it, which every page's answer includes.
  floor="$(albumMedian 2)"
  printf '  decode + module on the whole page (--single --raw) %8.1f ms = %s x decode\n' \
    "$(awk -v t="$floor" 'BEGIN { print t * 1000 }')" "$(ratio "$floor" "$decode")"
  peak=0
  for _ in 1 2 3; do
    kb="$(/usr/bin/time -f %M "$bin/fringe" detect -q "$album" 2>&1 >/dev/null | tail -n 1)"
    ((kb > peak)) && peak=$kb
  done
  read -r w h b < <(vipsheader -a "$album" | awk '/^width:/ {w=$2} /^height:/ {h=$2} /^bands:/ {b=$2} END {print w, h, b}')
  frame=$((w * h * b))
  peakBytes=$((peak * 1024))
  memRatio="$(ratio "$peakBytes" "$frame")"
  echo "  peak RSS $((peakBytes / 1048576)) MiB = $memRatio x the decoded frame of $((frame / 1048576)) MiB" \
    "(at most 1.5: $(verdict "$memRatio" "<=" 1.5))"
  # The module reads the page from its output buffer while writing its edge
  # map into its input buffer: two frames at once, whatever the tool does.
  kb="$(/usr/bin/time -f %M "$bin/fringe" detect -q --single --raw "$album" 2>&1 >/dev/null | tail -n 1)"
  echo "  peak RSS of decode + module on the whole page $((kb / 1024)) MiB =" \
    "$(ratio "$((kb * 1024))" "$frame") x the frame"
else
  echo "  skipped: the real scans are not in ../shared/realscans"
fi

echo
echo "== 6. The review grid of 200 pages in headless Chromium $(load)"
if command -v node >/dev/null && [[ -x /usr/bin/chromium ]]; then
  # Absolute paths: the test works from inside its work folder.
  FRINGE_GRID_TARGET_MS=2000 bash tests/review/browser/run.sh "$PWD/$bin/fringe" \
    "$PWD/build/release/tests/fringe/fringe_make_pages" "$work/review" "$work/shots" |
    grep -E '^# grid|grid opens' || echo "  NOT met, or the browser test failed: see above"
else
  echo "  skipped: node and Debian's chromium are needed"
fi
