/*
 * Runs other bots in an endless round and watches the game's health meanwhile. player_ holds the
 * bot of the current leg, and the frame and scene calls are handed on to it; its finish callback
 * raises legDone_, on which FrameBegin changes the leg. The round goes from the levels to the
 * tour, then back to the menu, where SceneLoaded starts the levels again. chaos_ mixes in extra
 * input and checks_ looks for faults each frame, until a fault or the last frame sets ended_ and
 * the report is written.
 */
#include "bots/SoakBot.h"

#include <cstdio>
#include <vector>

#include "bots/LevelBot.h"
#include "bots/TourBot.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

constexpr int kLevelCount = 5;
// Game seconds the tour of the character test ground may take in each cycle.
constexpr double kTourSeconds = 300.0;
constexpr const char* kTourScene = TourBot::kScene;

// Counts 1024 * 1024 bytes to the megabyte, so 1572864 bytes give 1.5.
double Megabytes(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// One line for how far a measure rose after the warm-up cycles, judged against the flat share;
// nothing while the warm-up has not ended.
void ReportGrowth(const char* what, uint64_t warmUp, uint64_t later) {
    // A warm-up figure of 0 means there is none yet, and dividing by it would give no usable
    // share.
    if (warmUp == 0) return;
    // From 400 MB to 412 MB is +3.0%, flat; to 424 MB is +6.0%, growing. A fall is negative and
    // counts as flat. The verdict goes to the log and changes nothing else.
    const double growth = static_cast<double>(later) / static_cast<double>(warmUp) - 1.0;
    char share[32];
    std::snprintf(share, sizeof(share), "%+.1f%%", growth * 100.0);
    Log::Info("[Soak] ", what, ": peak of the first ", SoakChecks::kWarmUpCycles, " cycles ",
              Megabytes(warmUp), " MB, at most ", Megabytes(later), " MB later (", share,
              growth <= SoakBot::kFlatShare ? ", flat" : ", GROWING", ")");
}

}  // namespace

// chaos_ is seeded from play_, not from the parameter, which has been moved from by then. This
// relies on play_ being declared before chaos_.
SoakBot::SoakBot(BotPlay play) : play_(std::move(play)), chaos_(play_.seed) {
    StartLevels();
}

SoakBot::~SoakBot() = default;

void SoakBot::StartLevels() {
    std::vector<int> all;
    for (int level = 0; level < kLevelCount; ++level) all.push_back(level);
    // Only the input settings are passed on; the frame limit and the seed stay with the soak.
    auto levels = std::make_unique<LevelBot>(all, BotPlay{play_.touch, play_.mode});
    // The callback just raises a flag. Replacing player_ inside it could destroy the bot while its
    // own code is still running, so FrameBegin does that later.
    levels->OnFinished([this](World&) { legDone_ = true; });
    player_ = std::move(levels);
    leg_ = Leg::Levels;
}

// The tour bot is in place before the scene is loaded, so that it receives the scene calls of that
// load.
void SoakBot::StartTour(World& world) {
    auto tour = std::make_unique<TourBot>(BotPlay{play_.touch, play_.mode});
    tour->OnFinished([this](World&) { legDone_ = true; });
    player_ = std::move(tour);
    leg_ = Leg::Tour;
    tourSince_ = world.GetTime().time;
    chaos_.Release();
    world.LoadScene(kTourScene);
}

void SoakBot::FrameBegin(World& world) {
    if (ended_) return;
    checks_.Frame(world);
    // The tour's legs are exact about where the man goes: on the test ground the extra input
    // leaves him be.
    const bool away = chaos_.Frame(world, leg_ != Leg::Tour);
    // While the extra input reports the game as away, the playing bot gets no FrameBegin, though
    // its FrameEnd still runs.
    if (player_ && !away) player_->FrameBegin(world);
    // Looked at after the player's turn, so a leg finished in its FrameBegin changes at once and
    // one finished in FrameEnd changes on the next frame.
    if (legDone_ && leg_ == Leg::Levels) {
        legDone_ = false;
        Log::Info("[Soak] cycle ", cycles_ + 1, ": every level complete at ", world.GetTime().time,
                  " s");
        StartTour(world);
        return;
    }
    if (leg_ == Leg::Tour && world.GetTime().time - tourSince_ > kTourSeconds)
        return Fail(world, "the tour took longer than " +
                               std::to_string(static_cast<int>(kTourSeconds)) + " s");
    if (leg_ == Leg::Tour && legDone_) {
        legDone_ = false;
        ++cycles_;
        Log::Info("[Soak] cycle ", cycles_, " done at ", world.GetTime().time, " s, memory ",
                  Megabytes(SoakChecks::ResidentBytes()), " MB");
        checks_.CycleEnded();
        chaos_.Release();
        leg_ = Leg::Back;
        // No bot plays during the way back: the tour bot goes before the load, and SceneLoaded
        // makes the next one once the menu is there.
        player_.reset();
        world.LoadScene("MainMenu");
    }
}

void SoakBot::FrameEnd(World& world) {
    if (ended_) return;
    if (player_) player_->FrameEnd(world);
    const std::string fault = checks_.Check(world);
    // Faults are looked for before the frame limit, so one on the very last frame still fails the
    // run.
    if (!fault.empty()) return Fail(world, fault);
    // A negative limit means no last frame.
    if (play_.frames >= 0 && static_cast<int64_t>(world.GetTime().frameCount) >= play_.frames) {
        Report(world);
        Log::Info("[Soak] passed");
        ended_ = true;
        world.Quit(0);
    }
}

void SoakBot::SceneUnloading(World& world) {
    chaos_.Release();
    if (player_) player_->SceneUnloading(world);
}

void SoakBot::SceneLoaded(World& world) {
    // The new level bot is made before the call is handed on, so it hears of the menu it starts
    // from.
    if (leg_ == Leg::Back && world.SceneName() == "MainMenu") StartLevels();
    if (player_) player_->SceneLoaded(world);
}

void SoakBot::Fail(World& world, const std::string& why) {
    // Makes both frame methods return early from now on, so only the first fault is reported even
    // if more frames follow.
    ended_ = true;
    Log::Error("[Soak] failed at ", world.GetTime().time, " s (frame ", world.GetTime().frameCount,
               ", \"", world.SceneName(), "\"): ", why);
    Report(world);
    world.Quit(1);
}

// Written for a failed run as well as a passed one, so it must cope with a run that ended early:
// no wall time yet, no finished cycle, no warm-up figure.
void SoakBot::Report(World& world) {
    const double wall = checks_.WallSeconds();
    const double game = world.GetTime().time;
    const SoakChaos::Counts& given = chaos_.Given();
    Log::Info("[Soak] ", game, " game seconds, ", world.GetTime().frameCount, " frames, ", cycles_,
              " cycle", cycles_ == 1 ? "" : "s", " done, in ", wall, " wall seconds (",
              wall > 0 ? game / wall : 0.0, " game seconds per wall second)");
    Log::Info("[Soak] memory: peak ", Megabytes(checks_.PeakBytes()), " MB, final ",
              Megabytes(checks_.FinalBytes()), " MB");
    ReportGrowth("memory", checks_.CycleBytes(), checks_.PeakAfterCycle());
    if (checks_.CyclePeaks().size() > 1) {
        // Each cycle's own peak: the first may sit below the rest when something the later
        // ones keep (a cache the tour fills) came after its peak.
        std::string peaks;
        for (const uint64_t bytes : checks_.CyclePeaks()) {
            char figure[32];
            std::snprintf(figure, sizeof(figure), "%s%.1f", peaks.empty() ? "" : ", ",
                          Megabytes(bytes));
            peaks += figure;
        }
        Log::Info("[Soak] memory: peak of each cycle ", peaks, " MB");
    }
    ReportGrowth("heap in use", checks_.HeapCycleBytes(), checks_.HeapPeakAfterCycle());
    Log::Info("[Soak] worst frame ", checks_.WorstFrameSeconds() * 1000.0, " ms (frame ",
              checks_.WorstFrame(), ", \"", checks_.WorstScene(), "\")");
    Log::Info("[Soak] extra input: ", given.taps, " taps, ", given.sticks, " stick pushes, ",
              given.tilts, " tilts, ", given.pauses, " pauses, ", given.backs, " back presses, ",
              given.adsClosed, " ads closed at once, ", given.adsLeft, " left standing");
}
