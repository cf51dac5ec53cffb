# The browser build: the libraries come from the prefix tools/web/build-deps.sh fills (built
# from Debian's source packages with emcc), the page files from web/, and the game links into
# sitework.js, sitework.wasm and sitework.data (the packed assets) in SW_WEB_SITE.
if(NOT SW_WEB_DEPS OR NOT EXISTS "${SW_WEB_DEPS}/.complete")
    message(FATAL_ERROR "the browser build needs SW_WEB_DEPS, the prefix that "
                        "tools/web/build-deps.sh prints (make web passes it)")
endif()
set(SW_WEB_SITE "${PROJECT_BINARY_DIR}/site" CACHE PATH "where the page is put together")

list(APPEND CMAKE_FIND_ROOT_PATH "${SW_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${SW_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${SW_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# GLM and the other header-only libraries, for every target.
include_directories(SYSTEM "${SW_WEB_DEPS}/include")
# What the browser's C++ library lacks of C++20 (cmake/web-include).
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web-include")

# Its coroutines are the library's experimental ones (cmake/web-include/coroutine).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# C++ exceptions: the JSON readers report bad files through them, caught in the loaders. They
# are WebAssembly's own exceptions, which cost nothing until a throw and run the destructors on
# the way to the catch; emscripten's default kind catches through JavaScript, a call out of
# the wasm around every call that might throw.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# 128-bit SIMD, which the phones' browsers run: the compiler vectorises loops with it.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# The modules' find_package calls, answered from the prefix and emscripten's own libraries.
set(SDL2_DIR "${SW_WEB_DEPS}/lib/cmake/SDL2")
set(nlohmann_json_DIR "${SW_WEB_DEPS}/share/cmake/nlohmann_json")
set(simdjson_DIR "${SW_WEB_DEPS}/lib/cmake/simdjson")
set(OPENGL_gl_LIBRARY GL)  # WebGL, from emscripten's library
set(OPENGL_opengl_LIBRARY GL)
set(OPENGL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include")
set(OPENGL_GLX_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include")
set(OPENAL_LIBRARY openal)  # Web Audio, from emscripten's library
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL")
set(SQLite3_INCLUDE_DIR "${SW_WEB_DEPS}/include")
set(SQLite3_LIBRARY "${SW_WEB_DEPS}/lib/libsqlite3.a")
set(PNG_PNG_INCLUDE_DIR "${SW_WEB_DEPS}/include")
set(PNG_LIBRARY "${SW_WEB_DEPS}/lib/libpng16.a")
set(ZLIB_INCLUDE_DIR "${SW_WEB_DEPS}/include")
set(ZLIB_LIBRARY "${SW_WEB_DEPS}/lib/libz.a")
set(RECAST_INCLUDE "${SW_WEB_DEPS}/include")
set(RECAST_LIB "${SW_WEB_DEPS}/lib/libRecast.a")
set(DETOUR_LIB "${SW_WEB_DEPS}/lib/libDetour.a")
set(DETOUR_CROWD_LIB "${SW_WEB_DEPS}/lib/libDetourCrowd.a")
# WebGL comes with emscripten's own library, linked by default.
add_library(OpenGL::GL INTERFACE IMPORTED)
# stb's code (compiled by build-deps.sh: Debian ships it only as a shared library).
link_libraries("${SW_WEB_DEPS}/lib/libstb.a")
