#!/usr/bin/env bash
# Runs the review page's browser test: installs playwright-core from the
# committed lock file when it is missing (never a browser), then drives
# Debian's Chromium. Usage: run.sh FRINGE MAKE_PAGES WORK_DIR SCREENSHOT_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
fi
mkdir -p "$4"
exec node "$here/review.test.mjs" "$@"
