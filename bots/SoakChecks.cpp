/*
 * Watches a running world for faults and records how long frames take and how much memory is held.
 * A log sink keeps the first error line, and Check reports it ahead of its own walk over the
 * objects. Frame measures the gap between its own calls and samples memory on some of them.
 * CycleEnded closes a cycle's peak and, when the warm-up ends, fixes the baseline after which
 * Sample also feeds the after-cycle peaks.
 */
#include "bots/SoakChecks.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "framework/core/HumanoidCore.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

using namespace Engine;

namespace {

// Memory is sampled once in this many frames: reading it costs a file read.
constexpr uint64_t kSampleEvery = 60;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The object's path from its root, as the scene names it: "Tour/Tourist/Model".
std::string PathOf(const Object& object) {
    std::string path = object.Name();
    for (const Transform* up = object.GetTransform().Parent(); up; up = up->Parent())
        path = up->GetObject().Name() + "/" + path;
    return path;
}

std::string Where(const Vec3& v) {
    // snprintf cuts the text to the buffer, so huge coordinates shorten the message and do no
    // harm.
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

}  // namespace

SoakChecks::SoakChecks() : start_(std::chrono::steady_clock::now()) {
    sink_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error && firstError_.empty()) firstError_ = std::string(line);
    });
    Sample();
}

SoakChecks::~SoakChecks() {
    // The sink's lambda holds this object's address, so left registered it would write into a
    // destroyed object at the next error.
    if (sink_ >= 0) Log::RemoveSink(sink_);
}

std::string SoakChecks::Check(const World& world) {
    // The line is never cleared: after one error each later call returns it again and skips the
    // objects.
    if (!firstError_.empty()) return "an error line in the log: " + firstError_;
    for (const auto& object : world.Objects()) {
        if (object->Dormant() || !object->ActiveInHierarchy()) continue;
        const Vec3 at = object->GetTransform().Position();
        const Quat turn = object->GetTransform().Rotation();
        // Must come before the depth test, since a NaN height compares false with kBelowWorld and
        // would pass there.
        if (!Finite(at) || !Finite(Vec3(turn.x, turn.y, turn.z)) || !std::isfinite(turn.w))
            return "\"" + PathOf(*object) + "\" has a non-finite pose at " + Where(at);
        const Rigidbody* body = object->GetComponent<Rigidbody>();
        if (body && (!Finite(body->Velocity()) || !Finite(body->AngularVelocity())))
            return "the body of \"" + PathOf(*object) + "\" has a non-finite velocity";
        const bool watched = body || object->GetComponent<Gaitwork::Player::HumanoidCore>() ||
                             object->GetComponent<VehicleController>();
        if (watched && at.y < kBelowWorld)
            return "\"" + PathOf(*object) + "\" fell below the world, at " + Where(at);
    }
    return {};
}

void SoakChecks::Frame(const World& world) {
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier time to subtract, so it only starts the clock.
    if (timing_) {
        const double took = std::chrono::duration<double>(now - lastFrame_).count();
        if (took > worst_) {
            worst_ = took;
            worstFrame_ = world.GetTime().frameCount;
            worstScene_ = world.SceneName();
        }
    }
    timing_ = true;
    lastFrame_ = now;
    if (world.GetTime().frameCount % kSampleEvery == 0) Sample();
}

void SoakChecks::CycleEnded() {
    // Sampled before the peak is stored, so the closing reading belongs to the cycle that ends.
    Sample();
    cyclePeaks_.push_back(sinceCycle_);
    sinceCycle_ = 0;
    // Equality sets the baseline just once: with cycle peaks of 400, 450 and 470 MB, cycle_
    // becomes 450 at the second end and stays so at the third.
    if (cyclePeaks_.size() != kWarmUpCycles) return;
    cycle_ = peak_;
    heapCycle_ = heapPeak_;
}

void SoakChecks::Sample() {
    last_ = ResidentBytes();
    if (last_ > peak_) peak_ = last_;
    if (last_ > sinceCycle_) sinceCycle_ = last_;
    // A nonzero cycle_ marks the warm-up as over, for the heap's figures below too.
    if (cycle_ != 0 && last_ > peakAfterCycle_) peakAfterCycle_ = last_;
    const uint64_t heap = HeapBytes();
    if (heap > heapPeak_) heapPeak_ = heap;
    if (cycle_ != 0 && heap > heapPeakAfterCycle_) heapPeakAfterCycle_ = heap;
}

uint64_t SoakChecks::HeapBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)) && \
    !defined(__SANITIZE_ADDRESS__)
    // Small blocks from the arenas plus the large ones mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
#else
    return 0;
#endif
}

double SoakChecks::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

uint64_t SoakChecks::ResidentBytes() {
    // The second figure of statm: resident pages.
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    // statm counts pages, so 25600 pages of 4096 bytes give 104857600 bytes.
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
