// A keyframed animation clip: local position, rotation and scale of named child paths, float
// curves by name and events at times, loaded from JSON and shared by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {

/// How values between two keys are found.
enum class Interpolation { Linear, Smooth };

class AnimationClip {
public:
    static constexpr const char* kAssetType = "AnimationClip";

    /// Keys of one value kind: times in seconds (ascending) and values, as many as times.
    template <class V>
    struct Channel {
        std::vector<float> times;
        std::vector<V> values;
        std::vector<V> tangents;  // per key, value change per second (smooth keys only)
        /// Channels of one clip with equal key times share this id (-1: shares with none), so
        /// that a sample finds their key segment once.
        int32_t timeline = -1;
        bool Empty() const { return times.empty(); }
    };

    /// The animated placement of one object, addressed by its path below the animated root
    /// ("" is the root itself, "Hips/Spine" a descendant).
    struct Track {
        std::string path;
        Interpolation interpolation = Interpolation::Linear;
        Channel<Vec3> position;
        Channel<Vec4> rotation;  // quaternions as (x, y, z, w), neighbours on one hemisphere
        Channel<Vec3> scale;
    };

    /// A named float curve; its name hash is the animator's parameter hash of the name.
    struct Curve {
        std::string name;
        int32_t hash = 0;
        Interpolation interpolation = Interpolation::Linear;
        Channel<float> keys;
    };

    /// An operation called by name on the animated object's components when play crosses
    /// `time` (seconds).
    struct Event {
        float time = 0.0f;
        std::string op;
        OpArg arg;
    };

    /// Name shown in logs (the file name by default).
    std::string name;
    /// Duration in seconds (greater than 0).
    float length = 1.0f;
    /// Whether play wraps around at the end instead of holding the last pose.
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Curve> curves;
    /// Sorted by time.
    std::vector<Event> events;

    /// Parses a clip from JSON text; `source` names the text in errors. Null with `error`
    /// set ("<source>: <json path>: <problem>") on bad input.
    static std::shared_ptr<AnimationClip> Parse(std::string_view text, const std::string& source,
                                                std::string& error);
    /// Reads and parses a clip file; the asset loader of this class.
    static std::shared_ptr<AnimationClip> LoadFile(const std::string& file, std::string& error);

    /// The clip time (seconds) that an unwrapped play time maps to: wrapped for loops,
    /// clamped to 0..length otherwise.
    float LocalTime(double playTime) const;

    /// Samples a track at clip time t; channels the track lacks are left as they are.
    static void Sample(const Track& track, float t, Vec3& position, Quat& rotation, Vec3& scale);
    static Vec3 SamplePosition(const Track& track, float t);
    static Quat SampleRotation(const Track& track, float t);
    static Vec3 SampleScale(const Track& track, float t);
    static float SampleCurve(const Curve& curve, float t);

    /// The track for a path, or null.
    const Track* FindTrack(std::string_view path) const;
    /// The curve of a name, or null.
    const Curve* FindCurve(std::string_view curveName) const;
};

}  // namespace Engine
