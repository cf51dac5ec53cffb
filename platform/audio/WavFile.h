// Reading and writing RIFF/WAVE files. Reads PCM of 8, 16, 24 or 32 bits and IEEE float of
// 32 or 64 bits, mono or stereo (also in the extensible format header); writes 16-bit PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"

namespace Engine::WavFile {

/// Decodes a WAV image held in memory. `file` names it in errors. On failure returns null
/// and sets `error` to "<file>: <what is wrong> at byte <offset>".
std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, const std::string& file,
                                  std::string& error);

/// Reads a WAV file; null with `error` set when it is missing or malformed.
std::shared_ptr<AudioClip> Read(const std::string& file, std::string& error);

/// Writes a clip as a 16-bit PCM WAV file; false with `error` set when it cannot be written.
bool Write(const AudioClip& clip, const std::string& file, std::string& error);

}  // namespace Engine::WavFile
