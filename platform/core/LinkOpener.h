// Opens web and app-store links with the system's default handler. Only http://, https://
// and market:// addresses without spaces or control characters are accepted; anything else
// is refused with a log line. The default handler starts `xdg-open` directly (no shell
// reads the address). Tests and bots replace the handler so that no browser is launched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class LinkOpener {
public:
    /// Hands an accepted address to the system; true when it was handed over.
    using Handler = std::function<bool(const std::string& address)>;

    /// Opens `address`, or refuses it with "[LinkOpener] refused ..." in the log.
    static bool Open(std::string_view address);
    /// An address Open accepts.
    static bool Accepts(std::string_view address);
    /// Replaces the handler; an empty one puts the system's default back.
    static void SetHandler(Handler handler);

private:
    static bool SystemOpen(const std::string& address);
};

}  // namespace Engine
