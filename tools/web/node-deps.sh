#!/usr/bin/env bash
# Installs the browser test's npm packages into tools/web/node_modules (outside git) from the
# lockfile, when it changed since the last install.
set -euo pipefail
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.sitework-lock 2>/dev/null; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.sitework-lock
fi
