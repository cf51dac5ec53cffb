# Sourced by the browser build's scripts: Debian's emcc runs its JavaScript optimiser on the
# node first on the path, which finds Debian's acorn only through NODE_PATH.
for dir in /usr/share/nodejs /usr/lib/nodejs; do
    if [ -d "$dir/acorn" ]; then
        export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}"
        break
    fi
done
if ! command -v emcc >/dev/null; then
    echo "emcc not found: run tools/install-deps.sh (Debian's emscripten)" >&2
    exit 1
fi
