#!/usr/bin/env bash
# Start-up benchmark on a private Xvfb + openbox. Usage: bench/startup/run.sh [BUILD_DIR [BENCHMARK_OPTION]...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/main}
[ $# -gt 0 ] && shift # the rest goes to the benchmark (--benchmark_filter=...)
. "$root/scripts/display.sh"
orvane_start_display
# The program reads its start folder at start-up: a small one, the same for every run.
work=$(mktemp -d)
trap 'rm -rf "$work"; orvane_stop_display' EXIT
for i in 1 2 3; do : >"$work/picture$i.bmp"; done
cd "$work"
# Both sides on the same two processors (the last two, unless STARTUP_CPUS names others); the display and
# the window manager run where the system puts them.
last=$(($(nproc) - 1))
export STARTUP_CPUS=${STARTUP_CPUS:-$((last > 0 ? last - 1 : 0)),$last}
ORVANE="$build/bin/orvane" BARE_WINDOW="$build/bin/bench_bare_window" EMPTY_WINDOW="$build/bin/bench_empty_window" \
  "$build/bin/bench_startup" --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true "$@"
