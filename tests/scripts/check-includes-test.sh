#!/usr/bin/env bash
# Runs the include check on a small tree shaped like ours, once clean and once per case
# with one more file, and compares the exit code (and, on failure, the named file).
# Usage: check-includes-test.sh PATH/TO/check-includes
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A clean tree: every include here is allowed.
base="$work/base"
put() {  # put TREE FILE LINE...
  local tree="$1" file="$2"
  shift 2
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}
put "$base" src/platform/Services.h '#pragma once'
put "$base" src/platform/log/Log.h '#pragma once'
put "$base" src/platform/tween/TweenEngine.h '#pragma once' '#include <vector>'
put "$base" src/platform/ui/Element.h '#pragma once' '#include "platform/Services.h"'
put "$base" src/platform/ui/Runtime.h '#pragma once' '#include "platform/tween/TweenEngine.h"' '#include "Element.h"'
put "$base" src/platform/backend/BackendClient.h '#pragma once' '#include "platform/log/Log.h"'
put "$base" src/dashboard/Box.h '#pragma once' '#include "platform/ui/Element.h"'
put "$base" src/pages/Page.h '#pragma once' '#include "dashboard/Box.h"'
put "$base" src/backend/EmbeddedBackend.cpp '#include "cloud/Service.h"' '#include "platform/backend/BackendClient.h"'
put "$base" cloud/Service.h '#pragma once' '#include "common/Limits.h"' '#include <string>'
put "$base" common/Limits.h '#pragma once'

failures=0
# name | file added to the clean tree | its one line | expected exit code
cases=(
  "clean tree                            |                                  |                                    | 0"
  "tween includes ui                     | src/platform/tween/Easing.cpp    | #include \"platform/ui/Element.h\"   | 1"
  "tween includes ui by a relative path  | src/platform/tween/Easing.cpp    | #include \"../ui/Element.h\"         | 1"
  "platform includes a subsystem         | src/platform/log/Sink.cpp        | #include \"dashboard/Box.h\"         | 1"
  "platform includes one in angles       | src/platform/ui/Text.h           | #include <pages/Page.h>            | 1"
  "platform includes the service         | src/platform/backend/Remote.cpp  | #include \"cloud/Service.h\"         | 1"
  "service includes the platform         | cloud/Service.cpp                | #include \"platform/log/Log.h\"      | 1"
  "service includes a subsystem          | cloud/server/Routes.cpp          | #include \"dashboard/Box.h\"         | 1"
  "common includes the service           | common/Shared.h                  | #include \"cloud/Service.h\"         | 1"
  "dashboard includes pages              | src/dashboard/BoxManager.cpp     | #include \"pages/Page.h\"            | 1"
  "dashboard includes pages, spaced      | src/dashboard/BoxManager.h       | #  include   \"pages/Page.h\"        | 1"
  "commented-out include                 | src/dashboard/BoxManager.cpp     | // #include \"pages/Page.h\"         | 0"
  "system header from the platform       | src/platform/ui/Text.cpp         | #include <SDL2/SDL.h>              | 0"
  "missing header is not ours to check   | src/platform/ui/Text.cpp         | #include \"generated/Version.h\"     | 0"
  "ui includes tween                     | src/platform/ui/Tweens.cpp       | #include \"platform/tween/TweenEngine.h\" | 0"
  "pages include dashboard               | src/pages/PageStrip.cpp          | #include \"dashboard/Box.h\"         | 0"
  "the embedded backend includes the platform | src/backend/Mapping.cpp     | #include \"platform/log/Log.h\"      | 0"
  "subsystems include the service limits | src/dashboard/LayoutDocument.cpp | #include \"common/Limits.h\"         | 0"
)
trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; printf '%s' "${s%"${s##*[![:space:]]}"}"; }
for c in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$c"
  name="$(trim "$name")" file="$(trim "$file")" line="$(trim "$line")" expected="$(trim "$expected")"
  tree="$work/case"
  rm -rf "$tree"
  cp -r "$base" "$tree"
  [ -n "$file" ] && put "$tree" "$file" "$line"
  set +e
  output="$("$check" "$tree" 2>&1)"
  rc=$?
  set -e
  if [ "$rc" != "$expected" ]; then
    echo "FAIL $name: exit $rc, expected $expected"$'\n'"$output"
    failures=$((failures + 1))
  elif [ "$rc" = 1 ] && ! grep -q "^$file:1: " <<<"$output"; then
    echo "FAIL $name: the report does not name $file:1"$'\n'"$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done

# The graph shows who includes whom, folder by folder.
graph="$("$check" --graph "$base")"
for edge in "src/pages -> src/dashboard" "src/platform/ui -> src/platform/tween" "src/backend -> cloud" \
            "src/backend -> src/platform/backend" "cloud -> common"; do
  if ! grep -qxF "$edge" <<<"$graph"; then
    echo "FAIL graph lacks \"$edge\""$'\n'"$graph"
    failures=$((failures + 1))
  fi
done
if grep -q "src/dashboard -> src/pages" <<<"$graph"; then
  echo "FAIL graph shows an include that is not there"$'\n'"$graph"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
