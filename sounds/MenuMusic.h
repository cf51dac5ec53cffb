// The menu music: a 32-bar loop in C major at 84 beats per minute (about 91 seconds) with
// a warm pad, bass, an electric-piano arpeggio, light drums and a melody whose second half
// returns on a bell after an interlude. Rendered in stereo, wrapping every tail and the
// reverb around the loop point so the loop has no seam.
#pragma once

#include <cstddef>
#include <vector>

namespace Sounds {

/// Frames of the music loop: 32 bars of 4 beats of 31,500 samples.
inline constexpr size_t kMenuMusicFrames = 31500 * 4 * 32;

/// Interleaved stereo samples of the music loop; sets `channels` to 2.
std::vector<float> MenuMusic(int& channels);

}  // namespace Sounds
