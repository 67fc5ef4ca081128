#!/usr/bin/env bash
# The package guard names a package that the install script forgets: a copy
# of the script without the Qt Quick Shapes module must fail the check.
#   package_guard_test.sh <source root> <build folder>
set -euo pipefail
root=${1:?source root}
build=${2:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sed 's/ qml6-module-qtquick-shapes//' "$root/scripts/install-deps" > "$work/install-deps"
chmod +x "$work/install-deps"
if grep -q qml6-module-qtquick-shapes "$work/install-deps"; then
    echo "the copy still names the Shapes module" >&2
    exit 1
fi

set +e
"$root/scripts/check-packages" "$build" "$work/install-deps" > "$work/out" 2>&1
status=$?
set -e
cat "$work/out"
if [[ $status -eq 0 ]]; then
    echo "the guard passed without the Shapes module" >&2
    exit 1
fi
grep -q "QtQuick.Shapes needs the package qml6-module-qtquick-shapes" "$work/out"
