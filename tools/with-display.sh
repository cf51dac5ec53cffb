#!/usr/bin/env bash
# Runs a command with an X display: the current one if there is one, otherwise a
# private Xvfb server with Mesa's software OpenGL, so that render tests run anywhere.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
