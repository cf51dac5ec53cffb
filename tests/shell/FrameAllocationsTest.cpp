// A level frame, once warm, takes nothing from the heap: every level of "GamePlay" is played
// headless with nobody at the controls (its vehicles settle, its site workers walk their
// rounds, its triggers and guide arrows run), and after a few seconds the allocations of each
// of the next frames are counted. A frame that writes a log line (a worker's footsteps are
// logged) may allocate for it; every other frame must not. This executable replaces the global
// allocation functions to count them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "shell/LevelSelection.h"
#include "tests/shell/ShellFixture.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The forms that return null are replaced too: every block these make, the deletes below free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class FrameAllocationsTest : public Testing::ShellTest {};

TEST_F(FrameAllocationsTest, AWarmLevelFrameAllocatesNothing) {
    long lines = 0;
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel, std::string_view) { ++lines; });
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        LevelSelection::Levelno = level;
        Start("GamePlay");
        Run(4.0);
        int quiet = 0, allocating = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const long linesBefore = lines;
            g_allocations = 0;
            g_counting = true;
            world->Step(1.0f / 60.0f);
            g_counting = false;
            if (lines != linesBefore) continue;
            ++quiet;
            if (g_allocations.load() > 0) ++allocating;
        }
        EXPECT_GT(quiet, 60) << "frames without a log line";
        EXPECT_EQ(allocating, 0) << "of " << quiet << " frames without a log line allocated";
    }
    Engine::Log::RemoveSink(sink);
    LevelSelection::Levelno = 0;
}

}  // namespace
