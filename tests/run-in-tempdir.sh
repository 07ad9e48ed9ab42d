#!/bin/sh
# Runs one test executable in a fresh, empty working directory and removes the
# directory afterwards, keeping the executable's exit code.
dir=$(mktemp -d "${TMPDIR:-/tmp}/rateboard-test.XXXXXX") || exit 1
cd "$dir" || exit 1
"$@"
rc=$?
cd / && rm -rf "$dir"
exit $rc
