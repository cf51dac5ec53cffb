// What a soak run checks in every frame, and the figures it reports at the end: every
// object's place and every body's velocities are finite, no character, machine or body lies
// below the world, and the log has no error line; it samples the process's memory and times
// each frame by the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class World;
}

class SoakChecks {
public:
    /// Nothing may lie lower than this, metres: every scene's ground is far above it.
    static constexpr float kBelowWorld = -50.0f;

    SoakChecks();
    ~SoakChecks();
    SoakChecks(const SoakChecks&) = delete;
    SoakChecks& operator=(const SoakChecks&) = delete;

    /// Checks the world as the frame left it; the first fault found, or empty when all is well.
    std::string Check(const Engine::World& world);
    /// Times the frame that has just begun and samples the memory now and then.
    void Frame(const Engine::World& world);
    /// A level cycle has ended. The first cycles warm up: by the end of the first every scene
    /// has been loaded once, but what it loaded last (the tour's templates, kept in the cache)
    /// first shows in the next cycle's peak. Once the warm-up is over, later samples are
    /// measured against the highest memory up to then; each cycle's own peak is kept too.
    void CycleEnded();
    static constexpr size_t kWarmUpCycles = 2;

    /// The process's resident memory now, bytes (0 where it cannot be read).
    static uint64_t ResidentBytes();
    /// The heap's bytes in use now (0 where the allocator does not tell). Unlike the resident
    /// memory it leaves out freed memory the allocator keeps for reuse, so it shows a leak
    /// apart from the allocator's high-water mark.
    static uint64_t HeapBytes();

    uint64_t PeakBytes() const { return peak_; }
    uint64_t FinalBytes() const { return last_; }
    uint64_t CycleBytes() const { return cycle_; }  // peak of the warm-up; 0 until it ended
    uint64_t PeakAfterCycle() const { return peakAfterCycle_; }
    /// The highest resident memory of each ended cycle, in order.
    const std::vector<uint64_t>& CyclePeaks() const { return cyclePeaks_; }
    uint64_t HeapCycleBytes() const { return heapCycle_; }  // as CycleBytes, of the heap in use
    uint64_t HeapPeakAfterCycle() const { return heapPeakAfterCycle_; }
    double WorstFrameSeconds() const { return worst_; }
    uint64_t WorstFrame() const { return worstFrame_; }
    const std::string& WorstScene() const { return worstScene_; }
    double WallSeconds() const;

private:
    void Sample();

    int sink_ = -1;
    std::string firstError_;  // the first error line of the log
    uint64_t peak_ = 0, last_ = 0, cycle_ = 0, peakAfterCycle_ = 0;
    uint64_t heapPeak_ = 0, heapCycle_ = 0, heapPeakAfterCycle_ = 0;
    uint64_t sinceCycle_ = 0;  // the highest sample since the last cycle ended
    std::vector<uint64_t> cyclePeaks_;
    std::chrono::steady_clock::time_point start_, lastFrame_;
    bool timing_ = false;
    double worst_ = 0.0;
    uint64_t worstFrame_ = 0;
    std::string worstScene_;
};
