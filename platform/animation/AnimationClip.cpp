/*
 * Builds animation clips from JSON and answers samples from them. LoadFile reads the text and
 * hands it to Parse, which runs one validating pass and gives back either a finished clip or null
 * with an error. The pass settles the clip-wide settings first, since tracks and curves inherit
 * them, then reads keys and computes tangents, then fixes the length, against which event times
 * are checked. Sampling and lookup afterwards read the clip without changing it, so times may be
 * asked for in any order.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/animation/ClipSampling.h"
#include "platform/animation/JsonReader.h"
#include "platform/animation/NameHash.h"

namespace Engine {
namespace {

using AnimJson::Json;
using AnimJson::Reader;

// Catmull-Rom tangents, computed once: ease in and out at the ends, except where a looping
// channel ends where it starts, so that play runs through the seam without a hitch.
template <class V>
void ComputeTangents(AnimationClip::Channel<V>& c, bool loop) {
    const size_t n = c.times.size();
    c.tangents.assign(n, V(0.0f));
    // An inner key's slope is that between its two neighbours: times 0, 1, 3 with values 0, 2, 6
    // give the middle key (6 - 0) / 3 = 2 per second. Where both neighbours share one time, dt is
    // 0 and the tangent stays zero instead of dividing by it.
    for (size_t i = 1; i + 1 < n; ++i) {
        const float dt = c.times[i + 1] - c.times[i - 1];
        if (dt > 0.0f) c.tangents[i] = (c.values[i + 1] - c.values[i - 1]) / dt;
    }
    // First and last key are one point of the loop, so its neighbours are the second key and the
    // last but one. Times 0, 1, 2, 3 with values 0, 3, -1, 0 give (3 - -1) / (1 + 1) = 2 at both
    // ends.
    if (loop && n >= 3 && c.values.front() == c.values.back()) {
        const float dt = (c.times[1] - c.times[0]) + (c.times[n - 1] - c.times[n - 2]);
        if (dt > 0.0f)
            c.tangents.front() = c.tangents.back() = (c.values[1] - c.values[n - 2]) / dt;
    }
}

// A sample without a remembered segment.
template <class V>
V SampleChannel(const AnimationClip::Channel<V>& c, Interpolation mode, float t) {
    // A fresh cursor for each call keeps this stateless: the result depends on the channel, mode
    // and time alone.
    uint16_t cursor = 0;
    return ClipSampling::SampleChannel(c, mode, t, cursor);
}

bool ReadInterpolation(Reader& r, const Json& obj, const std::string& path, Interpolation& out) {
    std::string mode;
    if (!r.String(obj, "interpolation", path, mode, false)) return false;
    // An absent mode leaves `out` alone, so the caller's preset (linear for the clip, the clip's
    // mode for a track or curve) stands.
    if (mode.empty()) return true;
    if (mode == "linear")
        out = Interpolation::Linear;
    else if (mode == "smooth")
        out = Interpolation::Smooth;
    else
        return r.Fail(path + "/interpolation",
                      "expected \"linear\" or \"smooth\", not \"" + mode + "\"");
    return true;
}

// Keys as arrays [t, v1 .. vN]; times must not decrease.
template <class V, int N>
bool ReadKeys(Reader& r, const Json& arr, const std::string& path, AnimationClip::Channel<V>& out,
              V (*make)(const float*)) {
    if (!r.Array(arr, path)) return false;
    // An empty array is refused here, so a channel that was read has a first and last key, which
    // LastKeyTime relies on.
    if (arr.empty()) return r.Fail(path, "needs at least one key");
    // Below any legal time, so the first key passes the order check. Equal times pass too, which
    // lets a value jump at one instant.
    float prev = -1.0f;
    for (size_t k = 0; k < arr.size(); ++k) {
        const std::string kp = path + "/" + std::to_string(k);
        const Json& key = arr[k];
        if (!key.is_array() || key.size() != N + 1)
            return r.Fail(kp, "expected [time, " + std::to_string(N) + " values]");
        float v[N + 1];
        // Slot 0 takes the time and the rest the values, so a position key [0.5, 1, 2, 3] is time
        // 0.5 and the vector (1, 2, 3).
        for (int j = 0; j <= N; ++j)
            if (!r.Number(key[j], kp + "/" + std::to_string(j), v[j])) return false;
        if (v[0] < 0.0f) return r.Fail(kp + "/0", "key time must not be negative");
        if (v[0] < prev) return r.Fail(kp + "/0", "key times must not decrease");
        prev = v[0];
        out.times.push_back(v[0]);
        out.values.push_back(make(v + 1));
    }
    return true;
}

Vec3 MakeVec3(const float* v) {
    return Vec3(v[0], v[1], v[2]);
}
float MakeFloat(const float* v) {
    return v[0];
}
// A rotation key holds three Euler angles in the file but four quaternion components in the
// channel, hence ReadKeys<Vec4, 3>. The components are passed by name to fix the x, y, z, w order
// the channel stores.
Vec4 MakeEulerQuat(const float* v) {
    const Quat q = Euler(v[0], v[1], v[2]);
    return Vec4(q.x, q.y, q.z, q.w);
}

bool ReadArg(Reader& r, const Json& v, const std::string& path, OpArg& out) {
    if (v.is_boolean())
        out = OpArg::Bool(v.get<bool>());
    else if (v.is_number_integer()) {
        // Integers are tested before numbers in general, which include them; the other way round
        // every integer would become a float argument. Read wide first, so that 2147483648 is
        // reported and not wrapped to a negative value.
        const auto i = v.get<long long>();
        if (i < INT32_MIN || i > INT32_MAX) return r.Fail(path, "integer out of range");
        out = OpArg::Int(static_cast<int>(i));
    } else if (v.is_number()) {
        float f = 0;
        if (!r.Number(v, path, f)) return false;
        out = OpArg::Float(f);
    } else if (v.is_string())
        out = OpArg::String(v.get<std::string>());
    else
        return r.Fail(path, "an event argument is a number, true/false or a string");
    return true;
}

float LastKeyTime(const AnimationClip& c) {
    float t = 0.0f;
    for (const auto& tr : c.tracks) {
        if (!tr.position.Empty()) t = std::max(t, tr.position.times.back());
        if (!tr.rotation.Empty()) t = std::max(t, tr.rotation.times.back());
        if (!tr.scale.Empty()) t = std::max(t, tr.scale.times.back());
    }
    // Unlike a track's channels, a curve's keys need no empty check: ParseClip demands them. With
    // no keys anywhere the result stays 0.
    for (const auto& cv : c.curves) t = std::max(t, cv.keys.times.back());
    return t;
}

// Gives channels with equal key times (two keys or more) one timeline id.
void AssignTimelines(AnimationClip& clip) {
    // Points into the clip's own channels, so this must run after the last track and curve have
    // been added; a growing vector would move them.
    std::vector<const std::vector<float>*> lines;
    auto assign = [&](auto& channel) {
        // A lone key has no segment to find, so its channel keeps -1.
        if (channel.times.size() < 2) return;
        for (size_t i = 0; i < lines.size(); ++i)
            if (*lines[i] == channel.times) {
                channel.timeline = static_cast<int32_t>(i);
                return;
            }
        // First channel with these times: it opens the next id. Position and rotation keyed at 0,
        // 1 and scale at 0, 0.5, 1 get ids 0, 0 and 1. The comparison is exact, so times that
        // differ slightly get separate ids.
        channel.timeline = static_cast<int32_t>(lines.size());
        lines.push_back(&channel.times);
    };
    for (auto& track : clip.tracks) {
        assign(track.position);
        assign(track.rotation);
        assign(track.scale);
    }
    for (auto& curve : clip.curves) assign(curve.keys);
}

// Fills the clip in place and stops at the first problem, leaving it partly filled; Parse then
// drops it.
bool ParseClip(Reader& r, const Json& root, AnimationClip& clip) {
    if (!r.Object(root, "")) return false;
    Interpolation defaultMode = Interpolation::Linear;
    if (!ReadInterpolation(r, root, "", defaultMode)) return false;
    // Read ahead of the tracks and curves, because their tangents depend on whether the clip
    // loops.
    if (!r.OptBool(root, "loop", "", clip.loop)) return false;
    std::string nm;
    if (!r.String(root, "name", "", nm, false)) return false;
    if (!nm.empty()) clip.name = nm;

    if (auto it = root.find("tracks"); it != root.end()) {
        if (!r.Array(*it, "/tracks")) return false;
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string p = "/tracks/" + std::to_string(i);
            const Json& t = (*it)[i];
            if (!r.Object(t, p)) return false;
            AnimationClip::Track track;
            track.interpolation = defaultMode;
            if (!r.String(t, "path", p, track.path) ||
                !ReadInterpolation(r, t, p, track.interpolation))
                return false;
            // One track per path, so FindTrack has a single answer.
            for (const auto& other : clip.tracks)
                if (other.path == track.path)
                    return r.Fail(p + "/path", "path \"" + track.path + "\" has two tracks");
            bool any = false;
            if (auto k = t.find("position"); k != t.end()) {
                if (!ReadKeys<Vec3, 3>(r, *k, p + "/position", track.position, MakeVec3))
                    return false;
                any = true;
            }
            if (auto k = t.find("rotation"); k != t.end()) {
                if (!ReadKeys<Vec4, 3>(r, *k, p + "/rotation", track.rotation, MakeEulerQuat))
                    return false;
                // Neighbouring keys on one hemisphere, so that blending takes the short way.
                auto& q = track.rotation.values;
                // A quaternion and its negative are the same rotation, so flipping changes no
                // pose. Going forward, each key is compared with its already corrected
                // predecessor. This must come before the tangents, which subtract neighbouring
                // values and would be far too large across a flip.
                for (size_t j = 1; j < q.size(); ++j)
                    if (glm::dot(q[j - 1], q[j]) < 0.0f) q[j] = -q[j];
                any = true;
            }
            if (auto k = t.find("scale"); k != t.end()) {
                if (!ReadKeys<Vec3, 3>(r, *k, p + "/scale", track.scale, MakeVec3)) return false;
                any = true;
            }
            if (!any) return r.Fail(p, "a track needs position, rotation or scale keys");
            if (track.interpolation == Interpolation::Smooth) {
                ComputeTangents(track.position, clip.loop);
                ComputeTangents(track.rotation, clip.loop);
                ComputeTangents(track.scale, clip.loop);
            }
            clip.tracks.push_back(std::move(track));
        }
    }
    if (auto it = root.find("curves"); it != root.end()) {
        if (!r.Array(*it, "/curves")) return false;
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string p = "/curves/" + std::to_string(i);
            const Json& c = (*it)[i];
            if (!r.Object(c, p)) return false;
            AnimationClip::Curve curve;
            curve.interpolation = defaultMode;
            if (!r.String(c, "name", p, curve.name) ||
                !ReadInterpolation(r, c, p, curve.interpolation))
                return false;
            if (curve.name.empty()) return r.Fail(p + "/name", "must not be empty");
            auto k = c.find("keys");
            if (k == c.end()) return r.Fail(p + "/keys", "missing");
            if (!ReadKeys<float, 1>(r, *k, p + "/keys", curve.keys, MakeFloat)) return false;
            // Hashed once at load and kept beside the name.
            curve.hash = NameHash(curve.name);
            if (curve.interpolation == Interpolation::Smooth)
                ComputeTangents(curve.keys, clip.loop);
            clip.curves.push_back(std::move(curve));
        }
    }
    AssignTimelines(clip);
    const float last = LastKeyTime(clip);
    // The last key's time is the default length. A clip whose keys all lie at 0, or one with
    // events alone, therefore has to state its length.
    clip.length = last;
    if (!r.OptNumber(root, "length", "", clip.length)) return false;
    // Written as a negated test so that NaN fails as well. LocalTime divides by this length when
    // looping, so it must not be 0.
    if (!(clip.length > 0.0f)) return r.Fail("/length", "the clip needs a length above 0 seconds");
    // The small margin forgives rounding in the file: with length 1, a last key at 1.00005 passes
    // and one at 1.001 fails.
    if (last > clip.length + 1e-4f) return r.Fail("/length", "keys lie beyond the clip's length");

    if (auto it = root.find("events"); it != root.end()) {
        if (!r.Array(*it, "/events")) return false;
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string p = "/events/" + std::to_string(i);
            const Json& e = (*it)[i];
            if (!r.Object(e, p)) return false;
            AnimationClip::Event ev;
            auto tt = e.find("time");
            if (tt == e.end()) return r.Fail(p + "/time", "missing");
            if (!r.Number(*tt, p + "/time", ev.time) || !r.String(e, "op", p, ev.op)) return false;
            if (ev.op.empty()) return r.Fail(p + "/op", "must not be empty");
            if (ev.time < 0.0f || ev.time > clip.length + 1e-4f)
                return r.Fail(p + "/time", "must lie within the clip (0 to its length)");
            // An event let through by the margin is pulled back to the end, so no stored event
            // time exceeds the length.
            ev.time = std::min(ev.time, clip.length);
            if (auto a = e.find("arg"); a != e.end() && !ReadArg(r, *a, p + "/arg", ev.arg))
                return false;
            clip.events.push_back(std::move(ev));
        }
        // Events may be listed in any order in the file; the stable sort keeps file order among
        // those with equal times.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return r.Ok();
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text,
                                                    const std::string& source, std::string& error) {
    Json root;
    if (!AnimJson::ParseText(text, source, root, error)) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    // The default, set before parsing because a non-empty "name" in the JSON replaces it:
    // "clips/walk.json" gives "walk".
    clip->name = std::filesystem::path(source).stem().string();
    Reader r(source);
    if (!ParseClip(r, root, *clip)) {
        error = r.Error();
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::string& file,
                                                       std::string& error) {
    std::string text;
    if (!AnimJson::ReadFile(file, text, error)) return nullptr;
    // The file path serves as the source, so it supplies both the error prefix and the default
    // name.
    return Parse(text, file, error);
}

float AnimationClip::LocalTime(double playTime) const {
    if (loop) {
        // Wrapped in double, so that a long play time keeps its fraction before narrowing to
        // float. fmod keeps the sign of the play time, hence the correction: with length 2, 5
        // gives 1, while -0.5 gives -0.5 and then 1.5. Exactly 2 wraps to 0, whereas a clip that
        // does not loop stays at 2.
        double t = std::fmod(playTime, static_cast<double>(length));
        if (t < 0) t += length;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(length)));
}

Vec3 AnimationClip::SamplePosition(const Track& track, float t) {
    return SampleChannel(track.position, track.interpolation, t);
}

Quat AnimationClip::SampleRotation(const Track& track, float t) {
    uint16_t cursor = 0;
    return ClipSampling::SampleRotation(track, t, cursor);
}

Vec3 AnimationClip::SampleScale(const Track& track, float t) {
    return SampleChannel(track.scale, track.interpolation, t);
}

void AnimationClip::Sample(const Track& track, float t, Vec3& position, Quat& rotation,
                           Vec3& scale) {
    // The outputs go in holding the caller's values, such as a rest pose, and only channels with
    // keys overwrite them.
    if (!track.position.Empty()) position = SamplePosition(track, t);
    if (!track.rotation.Empty()) rotation = SampleRotation(track, t);
    if (!track.scale.Empty()) scale = SampleChannel(track.scale, track.interpolation, t);
}

float AnimationClip::SampleCurve(const Curve& curve, float t) {
    return SampleChannel(curve.keys, curve.interpolation, t);
}

// A linear search by exact path. The pointer leads into `tracks` and holds only as long as that
// vector is not changed.
const AnimationClip::Track* AnimationClip::FindTrack(std::string_view path) const {
    for (const auto& t : tracks)
        if (t.path == path) return &t;
    return nullptr;
}

// The first curve of that name wins; the pointer is bound to `curves` in the same way.
const AnimationClip::Curve* AnimationClip::FindCurve(std::string_view curveName) const {
    for (const auto& c : curves)
        if (c.name == curveName) return &c;
    return nullptr;
}

}  // namespace Engine
