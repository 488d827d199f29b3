#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails on a planted include that runs back up,
# on one that skips into a front end from below, and on a circle of includes.
set -euo pipefail
repo="$1"
check="$repo/scripts/check-layers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fails_with() {  # fails_with WHAT PATTERN: the check must fail and name the fault
  local what="$1" pattern="$2" out
  if out="$("$check" "$work/src" 2>&1)"; then
    echo "FAIL: $what passed the layer check"; exit 1
  fi
  grep -q -- "$pattern" <<<"$out" || { echo "FAIL: $what: expected '$pattern' in:"; echo "$out"; exit 1; }
  echo "ok: $what refused"
}

fresh() { rm -rf "$work/src"; cp -r "$repo/src" "$work/src"; }

fresh
"$check" "$work/src" || { echo "FAIL: the tree as it is fails the layer check"; exit 1; }
echo "ok: the tree passes"

fresh
echo '#include "settings/MainWindow.h"' >>"$work/src/patcher/PatchPlan.cpp"
fails_with "the patch including the window" 'patcher/PatchPlan.cpp: includes "settings/MainWindow.h"'

fresh
echo '#include "cli/TerminalCommands.h"' >>"$work/src/core/Commands.cpp"
fails_with "the shared floor including the terminal" 'core/Commands.cpp: includes "cli/TerminalCommands.h"'

fresh
echo '#include "plist/qt/QtControls.h"' >>"$work/src/plist/plistDict.cpp"
fails_with "the library including its Qt adapters" 'plist/plistDict.cpp: includes "plist/qt/QtControls.h"'

fresh
printf '#pragma once\n#include "model/Loop2.h"\n' >"$work/src/model/Loop1.h"
printf '#pragma once\n#include "model/Loop1.h"\n' >"$work/src/model/Loop2.h"
fails_with "a circle of includes" 'include circle: model/Loop1.h -> model/Loop2.h -> model/Loop1.h'

fresh
mkdir -p "$work/src/extra" && echo 'int x;' >"$work/src/extra/Stray.cpp"
fails_with "a folder missing from the table" 'extra/Stray.cpp: in no folder of the layer table'
