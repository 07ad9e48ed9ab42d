#!/bin/sh
# Runs one QtTest suite of the Windows build under Wine:
#
#   wine-suite.sh DEPS_PREFIX SUITE [ARGUMENTS...]
#
# CMake puts it before every suite (CMAKE_CROSSCOMPILING_EMULATOR). Under
# Wine a suite's standard output does not reach the caller, so the suite
# writes its report into the current folder and the report is printed from
# there; the exit code is the suite's.
set -u
prefix=$1
suite=$2
shift 2
report=suite-report.txt
rm -f "$report"
"$(dirname "$0")/wine-run.sh" "$prefix" "$suite" -o "Z:$(pwd)/$report,txt" "$@"
rc=$?
[ -f "$report" ] && cat "$report"
exit $rc
