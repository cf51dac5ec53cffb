/*
 * Checks an address and passes it to the installed handler or, when none is set, to a newly
 * spawned xdg-open. The handler and the list of started children live in function-local statics,
 * built on first use. SystemOpen returns without waiting for its child; a later launch collects
 * those that have ended.
 */
#include "platform/core/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/core/Log.h"

extern char** environ;

namespace Engine {

namespace {
LinkOpener::Handler& CurrentHandler() {
    static LinkOpener::Handler handler;
    return handler;
}
#ifndef __EMSCRIPTEN__
// Handlers started earlier, reaped once they have finished so that none lingers.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}
#endif
}  // namespace

bool LinkOpener::Accepts(std::string_view address) {
    size_t schemeEnd = 0;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (address.substr(0, scheme.size()) == scheme) schemeEnd = scheme.size();
    if (schemeEnd == 0 || address.size() == schemeEnd || address.size() > 2048) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below a space.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool LinkOpener::Open(std::string_view address) {
    const std::string text(address);
    if (!Accepts(address)) {
        Log::Error("[LinkOpener] refused to open \"", text,
                   "\": only http, https and market links are opened");
        return false;
    }
    const Handler& handler = CurrentHandler();
    return handler ? handler(text) : SystemOpen(text);
}

void LinkOpener::SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

#ifndef __EMSCRIPTEN__  // the browser's opener is in LinkOpenerWeb.cpp
bool LinkOpener::SystemOpen(const std::string& address) {
    // With WNOHANG, waitpid returns 0 while a child still runs, so its entry stays; a reaped pid
    // or an error drops it.
    std::erase_if(Children(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        Log::Error("[LinkOpener] cannot start xdg-open for \"", address, "\"");
        return false;
    }
    Children().push_back(pid);
    Log::Info("[LinkOpener] opening \"", address, "\"");
    return true;
}
#endif

}  // namespace Engine
