#!/usr/bin/env bash
# The peer benchmark's figures taken by hand, to hold its printed ratios to:
# whole-process CPU (perf stat's user_time + system_time) of each peer's own
# command less the same program only reading the photo, and of our driver
# (bench_process_peers --child) taking the step 0, 1 and REPEATS times.
# Each process's CPU is its median over the rounds (run in turn, the first
# rotated each round); ours first = once - none, warm = (REPEATS - once) /
# (REPEATS - 1), a peer's step = step - read. Prints per step and kernel set
# vips/ours and ImageMagick/ours, first and warm, and the figures.
#
#   bench/peers_by_hand.sh BUILD_DIR INPUT_DIR [PHOTO] [ROUNDS] [CORE] [STEPS...]
#
# INPUT_DIR as written by `bench_process_peers --inputs INPUT_DIR`. With CORE
# every process runs on that core alone at real-time priority (one thread,
# as the benchmark's one-thread rows); without it (CORE "all") on every
# core. Run as root for the priority.
set -euo pipefail
build=$1
dir=$2
photo=${3:-camera}
rounds=${4:-7}
core=${5:-all}
shift $(($# < 5 ? $# : 5))
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(jpeg-save resize200 rotate90 gaussian5 rotate17 jpeg-load)
driver=$build/bench/bench_process_peers
repeats=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s /dev/null "$work/sink.raw"
mkdir "$work/policy"
cat >"$work/policy/policy.xml" <<'EOF'
<policymap>
<policy domain="resource" name="memory" value="4GiB"/>
<policy domain="resource" name="map" value="8GiB"/>
<policy domain="resource" name="area" value="1GP"/>
</policymap>
EOF
v=$dir/$photo.v ppm=$dir/$photo.ppm bmp=$dir/$photo.bmp jpg=$dir/$photo.jpg sink=$work/sink.raw
threads=0
pin=()
imThreads=()
vipsEnv=()
if [ "$core" != all ]; then
  threads=1
  pin=(taskset -c "$core" chrt -f 10)
  imThreads=(-limit thread 1)
  vipsEnv=(VIPS_CONCURRENCY=1)
fi
export MAGICK_CONFIGURE_PATH=$work/policy

# CPU milliseconds of one run of the command, after a process that writes
# and frees more memory than any step asks for: what a process pays for
# fresh memory here follows from what the one before it freed (see the
# benchmark's SettleFreshMemory).
cpu() {
  "${pin[@]}" "$driver" --settle-memory
  "${pin[@]}" perf stat -x, -e user_time,system_time -o "$work/stat" -- "$@" >/dev/null 2>&1 || {
    echo "failed: $*" >&2
    exit 1
  }
  awk -F, '$3 == "user_time" || $3 == "system_time" { ns += $1 } END { printf "%.3f\n", ns / 1e6 }' "$work/stat"
}

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

for step in "${steps[@]}"; do
  vipsIn=$v imIn=$ppm oursIn=$bmp
  vipsOut=$sink imOut=null:
  case $step in
  jpeg-save)
    vipsOut=$work/v.jpg imOut=$work/im.jpg
    vips=(vips jpegsave "$v" "$vipsOut" --Q 85 --strip)
    im=(convert-im6.q16 "${imThreads[@]}" "$ppm" -quality 85 -sampling-factor 2x2,1x1,1x1 "$imOut") ;;
  resize200)
    vips=(vips resize "$v" "$sink" 2 --kernel cubic)
    im=(convert-im6.q16 "${imThreads[@]}" "$ppm" -filter Catrom -resize 200% null:) ;;
  rotate90)
    vips=(vips rot "$v" "$sink" d90)
    im=(convert-im6.q16 "${imThreads[@]}" "$ppm" -rotate 90 null:) ;;
  gaussian5)
    vips=(vips gaussblur "$v" "$sink" 1.8 --min-ampl 0.01)
    im=(convert-im6.q16 "${imThreads[@]}" "$ppm" -blur 0x1.8 null:) ;;
  rotate17)
    vips=(vips similarity "$v" "$sink" --angle 17 --interpolate bicubic)
    im=(convert-im6.q16 "${imThreads[@]}" "$ppm" -virtual-pixel transparent -interpolate Catrom -filter Point
      +distort SRT 17 null:) ;;
  jpeg-load)
    oursIn=$jpg
    vips=(vips copy "$jpg" "$sink")
    im=(convert-im6.q16 "${imThreads[@]}" "$jpg" null:) ;;
  *) echo "unknown step $step" >&2; exit 1 ;;
  esac
  vipsRead=(vips copy "$v" "$sink")
  imRead=(convert-im6.q16 "${imThreads[@]}" "$ppm" null:)
  [ "$step" = jpeg-load ] && imRead=(convert-im6.q16 "${imThreads[@]}" -size 1x1 xc:white null:)
  sets=(all)
  [ "$step" != rotate90 ] && grep -q avx512f /proc/cpuinfo && sets+=(avx2)
  : >"$work/cpu"
  for ((r = 0; r < rounds; ++r)); do
    runs=(vips vipsRead im imRead)
    for s in "${sets[@]}"; do runs+=("$s:0" "$s:1" "$s:$repeats"); done
    n=${#runs[@]}
    for ((k = 0; k < n; ++k)); do
      run=${runs[$(((r + k) % n))]}
      case $run in
      vips) ms=$(cpu env "${vipsEnv[@]}" "${vips[@]}") ;;
      vipsRead) ms=$(cpu env "${vipsEnv[@]}" "${vipsRead[@]}") ;;
      im) ms=$(cpu "${im[@]}") ;;
      imRead) ms=$(cpu "${imRead[@]}") ;;
      *) ms=$(cpu env PAINT_BENCH_REPEATS="${run#*:}" "$driver" --child "$step" "$oursIn" "$work/ours.jpg" \
        "$threads" "${run%%:*}") ;;
      esac
      echo "$run $ms" >>"$work/cpu"
    done
  done
  # Each round's figures beside the table, when asked for.
  [ -n "${PEERS_ROUNDS_TO:-}" ] && sed "s/^/$step /" "$work/cpu" >>"$PEERS_ROUNDS_TO"
  m() { awk -v k="$1" '$1 == k { print $2 }' "$work/cpu" | median; }
  vipsMs=$(awk -v a="$(m vips)" -v b="$(m vipsRead)" 'BEGIN { print a - b }')
  imMs=$(awk -v a="$(m im)" -v b="$(m imRead)" 'BEGIN { print a - b }')
  for s in "${sets[@]}"; do
    awk -v s="$s" -v step="$step" -v v="$vipsMs" -v i="$imMs" -v z="$(m "$s:0")" -v o="$(m "$s:1")" \
      -v w="$(m "$s:$repeats")" -v rep=$repeats 'BEGIN {
        f = o - z; w = (w - o) / (rep - 1)
        printf "%s %s %.3f %.3f %.3f %.3f %.2f %.2f %.2f %.2f\n", step, s, v / f, v / w, i / f, i / w, f, w, v, i }'
  done
done | awk 'BEGIN { print "step set vips/ours_first vips/ours_warm im/ours_first im/ours_warm ours_first_ms ours_warm_ms vips_ms im_ms" } { print }' | column -t
