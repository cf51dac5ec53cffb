// The menu music: a 32-bar loop in C major at 84 beats per minute (about 91 seconds) with
// a warm pad, bass, an electric-piano arpeggio, light drums and a melody whose second half
// returns on a bell after an interlude. Rendered in stereo, wrapping every tail and the
// reverb around the loop point so the loop has no seam.
#pragma once

#include <vector>

namespace Sounds {

/// Interleaved stereo samples of the music loop; sets `channels` to 2.
std::vector<float> MenuMusic(int& channels);

}  // namespace Sounds
