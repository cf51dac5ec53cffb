// The main of every test program: GoogleTest with the class-wide values of every module put
// back (ProcessState::ResetAll) before each test, so a test starts as a fresh process would
// whatever ran before it in the same program.
#include <gtest/gtest.h>

#include "platform/core/ProcessState.h"

namespace {

class FreshProcessState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Engine::ProcessState::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
