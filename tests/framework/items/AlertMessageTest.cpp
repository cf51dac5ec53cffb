// The alert queue: messages shown one at a time for alertTime with breakTime between them, in
// the order queued; messages queued before the queue starts are kept; a display cut short by
// switching the queue off does not hold it up once it is on again.
#include "framework/items/AlertMessage.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Gaitwork::AlertMessage;

namespace {

class AlertMessageTest : public Testing::EngineTest {
protected:
    static constexpr float kDt = 0.05f;

    AlertMessage* Queue() { return Make("Alerts")->AddComponent<AlertMessage>(); }
    // What the queue shows after each frame of kDt seconds, for `seconds`.
    std::vector<std::string> Watch(AlertMessage& alerts, float seconds) {
        std::vector<std::string> seen;
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) {
            Frames(1, kDt);
            const std::string* s = alerts.Showing();
            seen.push_back(s ? *s : "");
        }
        return seen;
    }
    // The frames' contents folded into runs: ("A", 3 s), ("", 1 s), ...
    static std::vector<std::pair<std::string, float>> Runs(const std::vector<std::string>& seen) {
        std::vector<std::pair<std::string, float>> runs;
        for (const std::string& s : seen) {
            if (runs.empty() || runs.back().first != s) runs.push_back({s, 0.0f});
            runs.back().second += kDt;
        }
        return runs;
    }
};

TEST_F(AlertMessageTest, ThreeAlertsOfOneFrameShowInTurnWithBreaks) {
    AlertMessage* alerts = Queue();
    Frames(1, kDt);
    alerts->AddAlert("First");
    alerts->AddAlert("Second");
    alerts->AddAlert("Third");
    const auto runs = Runs(Watch(*alerts, 13.0f));
    const std::vector<std::pair<std::string, float>> expected = {
        {"First", 3}, {"", 1}, {"Second", 3}, {"", 1}, {"Third", 3}};
    ASSERT_EQ(runs.size(), expected.size() + 1);
    EXPECT_EQ(runs.back().first, "");  // then nothing more
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(runs[i].first, expected[i].first) << i;
        // Each wait ends in the frame in which its time is up, so a run may last one frame
        // more or less where it meets the frame grid.
        EXPECT_NEAR(runs[i].second, expected[i].second, kDt * 1.01f) << runs[i].first;
    }
    EXPECT_EQ(alerts->Count(), 0u);
}

TEST_F(AlertMessageTest, TheTimesAreTheQueuesFields) {
    AlertMessage* alerts = Queue();
    alerts->alertTime = 0.5f;
    alerts->breakTime = 2.0f;
    alerts->AddAlert("A");
    alerts->AddAlert("B");
    const auto runs = Runs(Watch(*alerts, 3.0f));
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, "A");
    EXPECT_NEAR(runs[0].second, 0.5f, kDt * 1.01f);
    EXPECT_EQ(runs[1].first, "");
    EXPECT_NEAR(runs[1].second, 2.0f, kDt * 1.01f);
    EXPECT_EQ(runs[2].first, "B");
}

TEST_F(AlertMessageTest, AnAlertQueuedBeforeTheStartIsShown) {
    // Queued on the frame the component appears, before its start has run.
    AlertMessage* alerts = Queue();
    ASSERT_FALSE(alerts->Started());
    alerts->AddAlert("Early");
    Frames(1, kDt);
    ASSERT_NE(alerts->Showing(), nullptr);
    EXPECT_EQ(*alerts->Showing(), "Early");
}

TEST_F(AlertMessageTest, AMessageQueuedDuringADisplayWaitsItsTurn) {
    AlertMessage* alerts = Queue();
    alerts->AddAlert("A");
    Frames(20, kDt);  // 1 s into A
    alerts->AddAlert("B");
    const auto runs = Runs(Watch(*alerts, 6.0f));
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, "A");
    EXPECT_NEAR(runs[0].second, 2.0f, kDt * 1.01f);
    EXPECT_EQ(runs[2].first, "B");
}

TEST_F(AlertMessageTest, SwitchingTheQueueOffDuringADisplayDoesNotStallIt) {
    for (bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object switched off" : "component switched off");
        AlertMessage* alerts = Queue();
        alerts->AddAlert("A");
        alerts->AddAlert("B");
        Frames(20, kDt);
        ASSERT_NE(alerts->Showing(), nullptr);
        if (wholeObject)
            alerts->GetObject().SetActive(false);
        else
            alerts->SetEnabled(false);
        Frames(100, kDt);  // long past the display's end
        EXPECT_EQ(alerts->Showing(), nullptr);
        if (wholeObject)
            alerts->GetObject().SetActive(true);
        else
            alerts->SetEnabled(true);
        // The interrupted message is shown again in full, then the next one.
        const auto runs = Runs(Watch(*alerts, 9.0f));
        ASSERT_GE(runs.size(), 3u);
        EXPECT_EQ(runs[0].first, "A");
        EXPECT_NEAR(runs[0].second, 3.0f, kDt * 1.01f);
        EXPECT_EQ(runs[2].first, "B");
        EXPECT_EQ(alerts->Count(), 0u);
        world->Destroy(&alerts->GetObject());
        Frames(1, kDt);
    }
}

}  // namespace
