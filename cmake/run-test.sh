#!/bin/sh
# Runs one test executable with a temporary, settings and data directory of its
# own, so tests running in parallel never see each other's files.
base="${TMPDIR:-/tmp}"
dir=$(mktemp -d "$base/test.XXXXXX") || exit 1
mkdir -p "$dir/tmp" "$dir/config" "$dir/data"
TMPDIR="$dir/tmp" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
export TMPDIR XDG_CONFIG_HOME XDG_DATA_HOME
"$@"
status=$?
rm -rf "$dir"
exit $status
