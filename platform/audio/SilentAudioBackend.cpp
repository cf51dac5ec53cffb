/*
 * Issues increasing ids and keeps the live ones in an unordered list.
 */
#include "platform/audio/SilentAudioBackend.h"

#include <algorithm>

namespace Engine {

VoiceId SilentAudioBackend::Start(const std::shared_ptr<AudioClip>& clip, double,
                                  const VoiceParams&) {
    if (!clip) return 0;
    const VoiceId id = next_++;
    // Skips 0 after wrapping, since 0 means no voice.
    if (next_ == 0) next_ = 1;
    live_.push_back(id);
    return id;
}

void SilentAudioBackend::Stop(VoiceId voice) {
    auto it = std::find(live_.begin(), live_.end(), voice);
    if (it == live_.end()) return;
    *it = live_.back();
    // The last id fills the gap, avoiding a shift.
    live_.pop_back();
}

}  // namespace Engine
