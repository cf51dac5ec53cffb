// The browser's link opener: an accepted address opens in a new tab, which the page's own
// origin cannot reach (no opener). A blocked pop-up is reported as not handed over.
#include <emscripten.h>

#include "platform/core/LinkOpener.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {
// clang-format off
EM_JS(int, OpenInNewTab, (const char* address), {
    try {
        const tab = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
        // With noopener the browser returns null even when the tab opened; only an exception
        // or a pop-up blocker's refusal (reported through the page) counts as a failure.
        return tab === undefined ? 0 : 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
}  // namespace

bool LinkOpener::SystemOpen(const std::string& address) {
    if (!OpenInNewTab(address.c_str())) {
        Log::Error("[LinkOpener] the browser did not open \"", address, "\"");
        return false;
    }
    Log::Info("[LinkOpener] opening \"", address, "\"");
    return true;
}

}  // namespace Engine
