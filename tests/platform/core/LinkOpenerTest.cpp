// The link opener hands only web and store links to its handler and refuses the rest with a
// log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/LinkOpener.h"
#include "platform/core/Log.h"
#include "tests/support/CheckedLog.h"

using namespace Engine;

namespace {

// Records what reaches the handler. The handler is shared state and captures this object's
// address, so the destructor must remove it, and the object must stay where it was built.
struct OpenedLinks {
    OpenedLinks() {
        LinkOpener::SetHandler([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
    }
    ~OpenedLinks() { LinkOpener::SetHandler({}); }
    std::vector<std::string> opened;
};

TEST(LinkOpener, AcceptsOnlyWebAndStoreLinks) {
    Testing::CheckedLog log;
    OpenedLinks links;
    // An address must have something after the scheme, and the scheme counts only in lower case.
    // Spaces and line breaks are refused even after a good start.
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://example.org/page?a=1", true},
        {"http://example.org", true},
        {"market://details?id=org.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"HTTPS://example.org", false},
        {"ftp://example.org", false},
        {"https://x.org/; rm -rf ~", false},
    };
    log.Expect(LogLevel::Error, "only http, https and market links are opened");
    for (const auto& c : cases) {
        const size_t before = links.opened.size();
        EXPECT_EQ(LinkOpener::Open(c.address), c.accepted) << c.address;
        // The handler always returns true, so the count is what shows that a refused link never
        // got as far as the handler.
        EXPECT_EQ(links.opened.size(), before + (c.accepted ? 1 : 0)) << c.address;
    }
    EXPECT_TRUE(log.ContainsError("[LinkOpener] refused to open \"file:///etc/passwd\""));
}

}  // namespace
