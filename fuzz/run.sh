#!/usr/bin/env bash
# Runs the fuzz targets one after another, each for SECONDS:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]      (all targets when none is named)
# Each target grows a corpus of its own in BUILD_DIR/fuzz-corpus/TARGET, started from its seeds
# and kept between runs. An input that crashes, hangs, leaks or breaks a promise is kept in
# fuzz/regressions/TARGET, which `make test` replays from then on, and the run fails.
set -uo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(script_reader line_value picture music command_line program script_tool picture_tool)
fi

# Inputs as large as the largest a reader takes in: a picture file, a courseware folder.
max_len() {
  case $1 in
    picture | picture_tool) echo 12000 ;;
    program) echo 16384 ;;
    command_line | line_value) echo 512 ;;
    *) echo 4096 ;;
  esac
}

failed=()
for name in "${targets[@]}"; do
  program=$build/fuzz/fuzz_$name
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  log=$build/fuzz-logs/$name.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "fuzz $name: $seconds s"
  "$program" "$corpus" "$here/seeds/$name" -dict="$here/dicts/$name.dict" \
    -max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
  status=$?
  # The last status line (executions, coverage, speed) and the totals.
  grep -E '^#[0-9]+' "$log" | tail -n 1 | sed 's/^/  /'
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" |
    sed 's/^/  /'
  kept=()
  for artifact in "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-*; do
    [ -e "$artifact" ] || continue
    mkdir -p "$here/regressions/$name"
    mv "$artifact" "$here/regressions/$name/"
    kept+=("fuzz/regressions/$name/$(basename "$artifact")")
  done
  if [ $status -ne 0 ] || [ ${#kept[@]} -gt 0 ]; then
    failed+=("$name")
    grep -E -m 20 'ERROR|SUMMARY|broken promise|==[0-9]+==' "$log" | sed 's/^/  /'
    for input in "${kept[@]}"; do echo "  kept as a regression input: $input"; done
    echo "  the whole log: $log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found something in: ${failed[*]}"
  exit 1
fi
echo "fuzzing found nothing"
