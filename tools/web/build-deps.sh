#!/usr/bin/env bash
# Builds the C and C++ libraries the browser build links (Bullet, Recast/Detour, SQLite,
# simdjson, zlib, libpng, SDL2) from Debian's source packages with emcc, once, into a cache
# outside the build folder. Each library is kept in a folder named after its source version,
# the emcc version and its own recipe below, so a new package version or a changed recipe
# rebuilds that library only. The libraries are then gathered into one prefix (include/,
# lib/), whose folder is printed on the standard output (progress goes to the error output).
#   SW_WEB_DEPS_CACHE  where the builds are kept (default ~/.cache/sitework/web-deps)
#   JOBS               parallel compile jobs (default: the processor count)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/emsdk-env.sh"

jobs="${JOBS:-$(nproc)}"
cache_root="${SW_WEB_DEPS_CACHE:-$HOME/.cache/sitework/web-deps}"
emcc_version="$(emcc -dumpversion)"
work=""
cleanup() { if [ -n "$work" ]; then rm -rf "$work"; fi; }
trap cleanup EXIT

fail() {
    echo "build-deps: $*" >&2
    exit 1
}

# run LOG COMMAND...: runs quietly, shows the end of the log when the command fails.
run() {
    local log="$1"
    shift
    "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "$* failed (log above)"; }
}

cmake_lib() {  # cmake_lib SOURCE PREFIX [cmake options...]
    local src="$1" out="$2"
    shift 2
    run "$work/log" emcmake cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_SHARED_LIBS=OFF "$@"
    run "$work/log" cmake --build "$work/build" -j "$jobs"
    run "$work/log" cmake --install "$work/build"
}

# ---- the recipes: build_<package> SOURCE PREFIX ----

build_bullet() {  # the dynamics, collision and linear-math libraries
    cmake_lib "$1" "$2" -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_DOUBLE_PRECISION=OFF
}

build_recastnavigation() {  # headers under include/recastnavigation, as Debian lays them out
    cmake_lib "$1" "$2" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
        -DRECASTNAVIGATION_EXAMPLES=OFF
}

# The amalgamation is generated from the source tree with the host's compiler and tclsh, then
# compiled with emcc: no threads, no extension loading, and the exclusive locking mode, in which
# the write-ahead log keeps its index in memory instead of a shared-memory file.
build_sqlite3() {
    (cd "$1" && run "$work/log" ./configure && run "$work/log" make -j "$jobs" sqlite3.c)
    mkdir -p "$2/include" "$2/lib"
    run "$work/log" emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DEFAULT_LOCKING_MODE=1 -c "$1/sqlite3.c" -o "$work/sqlite3.o"
    run "$work/log" emar rcs "$2/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$1/sqlite3.h" "$1/sqlite3ext.h" "$2/include/"
}

build_simdjson() {  # the single-header distribution; its portable kernel runs in wasm
    mkdir -p "$2/include" "$2/lib"
    run "$work/log" em++ -O2 -std=c++17 -c "$1/singleheader/simdjson.cpp" \
        -I "$1/singleheader" -o "$work/simdjson.o"
    run "$work/log" emar rcs "$2/lib/libsimdjson.a" "$work/simdjson.o"
    cp "$1/singleheader/simdjson.h" "$2/include/"
}

build_zlib() {
    (cd "$1" && run "$work/log" emconfigure ./configure --static --prefix="$2" &&
        run "$work/log" emmake make -j "$jobs" libz.a && run "$work/log" emmake make install)
}

build_libpng1.6() {  # on the zlib built before it
    local z
    z="$(prefix_of zlib)"
    cmake_lib "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$z/include" \
        -DZLIB_LIBRARY="$z/lib/libz.a"
}

build_libsdl2() {  # the browser back end: canvas, WebGL, touch, keyboard and gamepad events
    cmake_lib "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
        -DSDL_AUDIO=OFF
}

packages=(bullet recastnavigation sqlite3 simdjson zlib libpng1.6 libsdl2)

# GLM, nlohmann-json and stb as Debian installs them, with the package files that find them
# (CMake's for nlohmann-json and simdjson, pkg-config's for stb) pointing into the prefix.
add_headers() {
    local out="$1"
    cp -a /usr/include/glm /usr/include/nlohmann /usr/include/stb "$out/include/"
    mkdir -p "$out/share/cmake" "$out/lib/cmake/simdjson" "$out/lib/pkgconfig"
    cp -a /usr/share/cmake/nlohmann_json "$out/share/cmake/"
    cat >"$out/lib/cmake/simdjson/simdjsonConfig.cmake" <<'CMAKE'
get_filename_component(_simdjson_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET simdjson::simdjson)
    add_library(simdjson::simdjson STATIC IMPORTED)
    set_target_properties(simdjson::simdjson PROPERTIES
        IMPORTED_LOCATION "${_simdjson_prefix}/lib/libsimdjson.a"
        INTERFACE_INCLUDE_DIRECTORIES "${_simdjson_prefix}/include")
endif()
set(simdjson_FOUND TRUE)
CMAKE
    # Debian ships stb's code compiled; the browser build compiles the parts the game uses.
    printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n' >"$work_headers/stb.c"
    run "$work_headers/log" emcc -O2 -I /usr/include/stb -c "$work_headers/stb.c" -o "$work_headers/stb.o"
    run "$work_headers/log" emar rcs "$out/lib/libstb.a" "$work_headers/stb.o"
    printf 'prefix=%s\nincludedir=${prefix}/include/stb\n\nName: stb\nDescription: stb single-file libraries\nVersion: 0.0\nLibs: -L${prefix}/lib -lstb\nCflags: -I${includedir}\n' \
        "$out" >"$out/lib/pkgconfig/stb.pc"
}

# ---- the cache ----

declare -A prefixes
version_of() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1
}
prefix_of() { echo "${prefixes[$1]}"; }

for p in "${packages[@]}"; do
    v="$(version_of "$p")"
    [ -n "$v" ] || fail "no source package $p: is there a deb-src entry? (tools/install-deps.sh adds one)"
    key="$(printf '%s %s %s\n%s' "$p" "$v" "$emcc_version" "$(declare -f "build_$p")" |
        sha256sum | cut -c1-12)"
    out="$cache_root/$p-${v//[:~+]/_}-$key"
    prefixes[$p]="$out"
    if [ -f "$out/.complete" ]; then
        echo "build-deps: $p $v cached" >&2
        continue
    fi
    echo "build-deps: building $p $v" >&2
    start=$SECONDS
    work="$(mktemp -d "${TMPDIR:-/tmp}/sitework-web-deps.XXXXXX")"
    (cd "$work" && run "$work/log" apt-get source -qq "$p")
    src="$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n1)"
    [ -n "$src" ] || fail "apt-get source $p unpacked nothing"
    rm -rf "$out"
    "build_$p" "$src" "$out"
    touch "$out/.complete"
    rm -rf "$work"
    work=""
    echo "build-deps: $p built in $((SECONDS - start)) s" >&2
done

# The header-only libraries come from Debian's -dev packages as installed.
header_packages=(libglm-dev nlohmann-json3-dev libstb-dev)
headers=""
for p in "${header_packages[@]}"; do
    v="$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null)" || fail "$p is not installed"
    headers+="$p=$v "
done

# One prefix with every library, named after the set, made afresh when any member changes.
set_key="$( (for p in "${packages[@]}"; do echo "${prefixes[$p]}"; done
    echo "$headers"
    declare -f add_headers) | sha256sum | cut -c1-12)"
prefix="$cache_root/set-$set_key"
if [ ! -f "$prefix/.complete" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    for p in "${packages[@]}"; do cp -a "${prefixes[$p]}/." "$prefix/"; done
    work_headers="$(mktemp -d "${TMPDIR:-/tmp}/sitework-web-deps.XXXXXX")"
    work_headers="$(mktemp -d "${TMPDIR:-/tmp}/sitework-web-deps.XXXXXX")"
    add_headers "$prefix"
    rm -rf "$work_headers"
    rm -rf "$work_headers"
    rm -f "$prefix/.complete"
    for p in "${packages[@]}"; do echo "$p ${prefixes[$p]##*/}"; done >"$prefix/.versions"
    touch "$prefix/.complete"
fi
echo "$prefix"
