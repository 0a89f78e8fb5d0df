#!/usr/bin/env bash
# .ci/check_layers against a scratch tree: every spelling of an include that
# reaches a higher layer is caught, in files git does not track yet, and the
# includes a layer may make pass.
#
#     tests/check_layers_test.sh CHECK_LAYERS
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git init -q .
mkdir -p base typeface banner/testing scanner driver
touch driver/program.h banner/canvas.h typeface/font.h scanner/line_scanner.h base/text.h

# Allowed: a layer's own headers and those below, in every spelling.
cat > banner/canvas.cc <<'SRC'
#include "banner/canvas.h"
#include "canvas.h"
#include <banner/canvas.h>
#include "../typeface/font.h"
#include "typeface/font.h"
#include "base/text.h"
#include <string>
#include <sys/stat.h>
SRC
cat > driver/program.cc <<'SRC'
#include "scanner/line_scanner.h"
#include "banner/canvas.h"
#include <typeface/font.h>
SRC
# Tests and test support may include anything.
echo '#include "driver/program.h"' > banner/canvas_test.cc
echo '#include "driver/program.h"' > banner/testing/decode.cc
if ! "$check" "$scratch" 2>err.txt; then
  echo "allowed includes were refused:" >&2
  cat err.txt >&2
  exit 1
fi

# Refused, each on a line of its own.
cat > banner/bad.cc <<'SRC'
#include "driver/program.h"
#include "../driver/program.h"
#include <driver/program.h>
#  include "scanner/line_scanner.h"
#include "driver/not_written_yet.h"
SRC
echo '#include "../banner/canvas.h"' > typeface/bad.h
echo '#include <typeface/font.h>' > base/bad.inc
status=0
"$check" "$scratch" 2>err.txt || status=$?
expected="banner/bad.cc:1: includes driver/, above its layer banner/
banner/bad.cc:2: includes driver/, above its layer banner/
banner/bad.cc:3: includes driver/, above its layer banner/
banner/bad.cc:4: includes scanner/, above its layer banner/
banner/bad.cc:5: includes driver/, above its layer banner/
base/bad.inc:1: includes typeface/, above its layer base/
typeface/bad.h:1: includes banner/, above its layer typeface/"
actual=$(sort err.txt)
if ((status != 1)) || [[ $actual != "$expected" ]]; then
  echo "check_layers gave status $status and:" >&2
  echo "$actual" >&2
  echo "expected status 1 and:" >&2
  echo "$expected" >&2
  exit 1
fi
echo "check_layers_test: ok"
