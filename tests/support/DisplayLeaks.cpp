// Linked into the test programs that open a window or a GL context. The system's D-Bus, X and
// Mesa libraries keep a few allocations until exit; the driver modules stay mapped to the end
// so that the leak checker can name them. Their leaks are not ours.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n"
           "leak:libX11.so\n";
}

namespace {

[[maybe_unused]] const bool kDriversPinned = [] {
    for (const char* lib :
         {"libGLX_mesa.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    return true;
}();

}  // namespace
