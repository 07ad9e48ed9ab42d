#!/bin/sh
# Runs every fuzz target of folder $1 for $2 seconds each, one after the other,
# and prints per target the runs done and the findings. With FUZZ_RUNS set, a
# target stops after that many runs instead (and $2 may be 0: no time limit);
# FUZZ_FLAGS adds libFuzzer flags of the caller's. Each target starts
# from a copy of its seed corpus in a scratch folder, so what it learns never
# bloats the repository's corpus. Findings (crash, leak, timeout and
# out-of-memory inputs) are kept in $FUZZ_FINDINGS (default: findings/ next to
# the targets); the exit status is 1 when there is any.
set -u
bin_dir=$(cd "$1" && pwd) || exit 2
seconds=$2
corpus_dir=$(cd "$(dirname "$0")/corpus" && pwd)
findings_dir=${FUZZ_FINDINGS:-$bin_dir/findings}
targets=${FUZZ_TARGETS:-"fuzz-answer fuzz-payloads fuzz-sim-parser fuzz-office-messages fuzz-main-ini fuzz-display-ini fuzz-reference-feed"}
limits=""
[ "$seconds" -gt 0 ] && limits="-max_total_time=$seconds"
[ -n "${FUZZ_RUNS:-}" ] && limits="$limits -runs=$FUZZ_RUNS"
[ -n "$limits" ] || { echo "no time and no run limit" >&2; exit 2; }
# Qt allocates a great deal per input; recording a stack for every allocation
# and filling each block halved the runs per second and let the quarantine
# grow towards libFuzzer's memory limit over millions of runs. Replaying a
# finding with the defaults gives the full allocation stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16:max_malloc_fill_size=0}

mkdir -p "$findings_dir" || exit 2
findings_dir=$(cd "$findings_dir" && pwd)
# In memory when possible: the file targets write a file or two per run.
base=${TMPDIR:-/tmp}
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && base=/dev/shm
scratch=$(mktemp -d "$base/rateboard-fuzz.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tmp"

status=0
summary=""
for target in $targets; do
    work=$scratch/$target
    mkdir -p "$work/corpus" "$work/out"
    cp "$corpus_dir/$target"/* "$work/corpus/"
    echo "== $target:$limits"
    # A hang shows as a timeout well before CI gives up; leaks and broken
    # properties stop the run at once.
    (cd "$work" && TMPDIR=$scratch/tmp "$bin_dir/$target" $limits -timeout=30 ${FUZZ_FLAGS:-} \
        -print_final_stats=1 -artifact_prefix="$work/out/" corpus >"$work/log" 2>&1)
    rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n 1)
    found=$(cd "$work/out" && ls 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' || true)
    line="$target: ${runs:-0} runs (${speed:-0}/s)"
    if [ -n "$found" ]; then
        status=1
        line="$line, FINDINGS:"
        for file in $found; do
            cp "$work/out/$file" "$findings_dir/$target-$file"
            line="$line $findings_dir/$target-$file"
        done
        grep -E 'ERROR|Property broken|runtime error|SUMMARY' "$work/log" | head -n 5
    elif [ "$rc" -ne 0 ] || [ -z "$runs" ]; then
        status=1
        line="$line, FAILED to run (exit $rc):"
        tail -n 20 "$work/log"
    else
        line="$line, no findings"
    fi
    echo "$line"
    summary="$summary$line
"
done
echo "== Fuzzing summary"
printf '%s' "$summary"
exit $status
