#!/usr/bin/env bash
# Runs a command with an X display: the current one if there is one, otherwise a
# private Xvfb server with Mesa's software OpenGL, so that render tests run anywhere.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=1
# A screen large enough for any window a test or a player asks for (--window), landscape
# or portrait.
exec xvfb-run -a -s "-screen 0 4096x4096x24" "$@"
