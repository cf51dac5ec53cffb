// Linked into the test programs that open a window or a GL context, and into the sanitizer
// build of the executable. The system's D-Bus, X, Mesa and audio libraries keep a few
// allocations until exit; the driver and audio modules, which their users load and unload at
// run time, stay mapped to the end so that the leak checker can name them. Their leaks are not
// ours.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n"
           "leak:libX11.so\nleak:libasound.so\nleak:libjack.so\nleak:libpulse.so\n"
           "leak:libpulsecommon\nleak:libsndio.so\n";
}

namespace {

[[maybe_unused]] const bool kDriversPinned = [] {
    for (const char* lib :
         {"libGLX_mesa.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    // The sound libraries the audio device library opens by name when it picks a backend.
    for (const char* lib : {"libasound.so.2", "libjack.so.0", "libpulse.so.0", "libsndio.so.7"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE | RTLD_LOCAL);
    return true;
}();

}  // namespace
