// libFuzzer target for the animation clip reader: any bytes are parsed as a clip; a clip that
// is accepted is sampled across and beyond its length, every track and curve, and played
// forward and back, so that what the reader lets through is what sampling can use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Log.h"

namespace {

using namespace Engine;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto clip = AnimationClip::Parse(text, "fuzz.json", error);
    if (!clip) {
        if (error.find("fuzz.json") == std::string::npos) __builtin_trap();  // must say where
        return 0;
    }
    if (!(clip->length > 0.0f)) __builtin_trap();
    const double times[] = {-1.0, 0.0, 0.25, 0.5, 0.999, 1.0, 1.5, 7.25, 1e6};
    for (double at : times) {
        const float t = clip->LocalTime(at * clip->length);
        if (!std::isfinite(t)) __builtin_trap();
        for (const AnimationClip::Track& track : clip->tracks) {
            Vec3 position(0.0f), scale(1.0f);
            Quat rotation = Identity();
            AnimationClip::Sample(track, t, position, rotation, scale);
            if (!Finite(position) || !Finite(scale)) __builtin_trap();
            if (clip->FindTrack(track.path) == nullptr) __builtin_trap();
        }
        for (const AnimationClip::Curve& curve : clip->curves)
            if (!std::isfinite(AnimationClip::SampleCurve(curve, t))) __builtin_trap();
    }
    for (size_t i = 1; i < clip->events.size(); ++i)
        if (clip->events[i].time < clip->events[i - 1].time) __builtin_trap();
    return 0;
}
