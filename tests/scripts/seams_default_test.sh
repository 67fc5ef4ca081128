#!/usr/bin/env bash
# The development seams (the settings override, the launch options that
# point the app at another backend, CA or card processor, the extra CA) are
# off in every build type and on only when asked for by name.
#   seams_default_test.sh <source root>
set -euo pipefail
root=${1:?source root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints ON or OFF for one configure with the given arguments.
seams() {
    rm -rf "$work/build"
    cmake -S "$root/tests/scripts/seams_probe" -B "$work/build" -DQUORVAL_SOURCE_DIR="$root" "$@" \
        2>/dev/null | sed -n 's/^-- seams probe: QUORVAL_DEV_SEAMS=//p'
}

failed=0
expect() {
    local want=$1
    shift
    local got
    got=$(seams "$@")
    if [[ "$got" != "$want" ]]; then
        echo "configure $* gives seams '$got', not $want" >&2
        failed=1
    fi
}

for type in "" Debug RelWithDebInfo Release MinSizeRel; do
    expect OFF -DCMAKE_BUILD_TYPE="$type"
done
expect ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAL_DEV_SEAMS=ON
expect ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAL_FAST_TEST_BUILD=ON
expect OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAL_FAST_TEST_BUILD=ON -DQUORVAL_DEV_SEAMS=OFF

# A CA to trust beyond the system's is a seam too.
rm -rf "$work/build"
if cmake -S "$root/tests/scripts/seams_probe" -B "$work/build" -DQUORVAL_SOURCE_DIR="$root" \
    -DCMAKE_BUILD_TYPE=Debug -DQUORVAL_EXTRA_CA_FILE=/tmp/ca.pem >"$work/out" 2>&1; then
    echo "an extra CA was taken without the seams" >&2
    failed=1
fi
exit $failed
