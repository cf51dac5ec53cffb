// The page buttons of the menu open the pages of the settings through the link opener.
#include "platform/core/LinkOpener.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

// Records the links instead of opening them. The handler holds a pointer to this object, so the
// destructor must take it out again before the list goes.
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

using PageButtons = Testing::ShellTest;

TEST_F(PageButtons, OpenThePagesOfTheSettings) {
    OpenedLinks links;
    Start();
    Run(0.1);
    for (const char* b :
         {"MoreGameButton", "RetsUsButton", "PpButton", "GameAdsButton", "GAmeAds2Button"})
        Tap(b);
    // Compares order and repeats too: the last two buttons open the same page, which is why it is
    // expected twice.
    EXPECT_EQ(links.opened,
              (std::vector<std::string>{
                  "https://sitework.example/developer", "https://sitework.example/games/sitework",
                  "https://sitework.example/privacy", "https://sitework.example/games/railway",
                  "https://sitework.example/games/railway"}));
}

}  // namespace
