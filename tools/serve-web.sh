#!/usr/bin/env bash
# Serves the browser build (build/web, made by `make web`) on this machine. A phone on the
# same network opens http://<this machine's address>:PORT when ADDRESS is 0.0.0.0.
#   tools/serve-web.sh [PORT] [ADDRESS]     (default 8080 127.0.0.1)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
address="${2:-127.0.0.1}"
[ -f build/web/index.html ] || { echo "serve-web: no build/web/index.html: run make web" >&2; exit 1; }
exec node tools/web/serve.mjs build/web "$port" "$address"
