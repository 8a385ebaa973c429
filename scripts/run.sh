#!/usr/bin/env bash
# Builds the program and starts it in the current working folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/common.sh" --target durazid
exec "${BUILD_DIR:-$here/build}/durazid"
