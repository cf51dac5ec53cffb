#!/usr/bin/env bash
# Runs the browser build's test (tools/web/browser-test.mjs) on build/web in Debian's
# chromium, headless. Screenshots go to build/web-test/ (SW_WEB_SHOTS to change).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/tools/web/node-deps.sh"
[ -f "$root/build/web/index.html" ] || { echo "browser test: no build/web: run make web" >&2; exit 1; }
cd "$root/tools/web"
exec node browser-test.mjs "$root/build/web" "${SW_WEB_SHOTS:-$root/build/web-test}"
