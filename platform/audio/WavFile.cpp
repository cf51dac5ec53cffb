/*
 * Converts between WAV files and AudioClips made of 16-bit samples. Read loads a size-limited file
 * into memory and passes it to Decode, which first walks the chunks to note the format and the
 * place of the sample data, then checks them, and only then converts sample by sample. Failures
 * return null or false with a message that starts with the file name. Write builds the complete
 * 16-bit PCM file in memory before it opens the target.
 */
#include "platform/audio/WavFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/RegularFile.h"

namespace Engine::WavFile {

namespace {

// The largest sound file read: ten minutes of stereo 48 kHz 32-bit samples, far beyond any
// the game ships.
constexpr size_t kMaxWavBytes = 256u << 20;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Stands for a format chunk that names its real sample format in a sub-format field; Decode puts
// that in its place before checking.
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value low byte first whatever the host's byte order: 0x34, 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::shared_ptr<AudioClip> Fail(std::string& error, const std::string& file, const char* what,
                                size_t offset) {
    error = file + ": " + what + " at byte " + std::to_string(offset);
    return nullptr;
}

// NaN becomes silence and values beyond full scale are cut: 1.5 gives 32767, 0.5 gives 16384 and
// -1 gives -32767.
int16_t ToPcm16(double v) {
    if (!(v == v)) return 0;
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    return static_cast<int16_t>(std::lround(v * 32767.0));
}

// One sample of the given encoding as 16-bit PCM.
int16_t DecodeSample(const uint8_t* p, uint16_t format, uint16_t bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            float f;
            uint32_t u = U32(p);
            std::memcpy(&f, &u, 4);
            return ToPcm16(f);
        }
        uint64_t u = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        return ToPcm16(d);
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            return static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        case 16:
            return static_cast<int16_t>(U16(p));
        case 24:
            // Skips the lowest byte, so 0x56, 0x34, 0x12 gives 0x1234; the dropped bits are not
            // rounded.
            return static_cast<int16_t>(U16(p + 1));
        default:
            return static_cast<int16_t>(U16(p + 2));  // 32: keep the top 16 bits
    }
}

}  // namespace

std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, const std::string& file,
                                  std::string& error) {
    const uint8_t* d = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return Fail(error, file, "not a RIFF/WAVE file", 0);

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t formatOffset = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0, dataOffset = 0;

    size_t pos = 12;
    // Needs a whole 8-byte chunk header, which also keeps size - body from going below zero.
    // Chunks of other kinds are stepped over, and a repeated format or data chunk replaces the
    // earlier one.
    while (pos + 8 <= size) {
        const uint8_t* chunk = d + pos;
        const size_t chunkSize = U32(chunk + 4);
        const size_t body = pos + 8;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        if (chunkSize > size - body) {
            // Writers that stream sometimes leave the data size unset; take what is there.
            if (!isData) return Fail(error, file, "chunk runs past the end of the file", pos);
        }
        // Only a data chunk can still be too long here; a size of 0xFFFFFFFF is cut to the bytes
        // left, which then ends the loop.
        const size_t available = std::min(chunkSize, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) return Fail(error, file, "format chunk too short", pos);
            format = U16(d + body);
            channels = U16(d + body + 2);
            rate = U32(d + body + 4);
            blockAlign = U16(d + body + 12);
            bits = U16(d + body + 14);
            if (format == kFormatExtensible) {
                if (available < 40)
                    return Fail(error, file, "extensible format chunk too short", pos);
                format = U16(d + body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
            formatOffset = pos;
        } else if (isData) {
            data = d + body;
            dataSize = available;
            dataOffset = pos;
        }
        // Chunks are padded to an even size.
        const size_t next = body + available + (available & 1u);
        if (next <= pos) break;
        pos = next;
    }

    // Checked after the walk, so the data chunk may come before the format chunk. An empty data
    // chunk passes and gives a clip without frames.
    if (!haveFormat) return Fail(error, file, "no format chunk", 12);
    if (!data) return Fail(error, file, "no data chunk", 12);
    if (format != kFormatPcm && format != kFormatFloat)
        return Fail(error, file, "unsupported sample format (not PCM or float)", formatOffset);
    if (channels != 1 && channels != 2)
        return Fail(error, file, "unsupported channel count (only mono and stereo)", formatOffset);
    const bool bitsOk = format == kFormatFloat
                            ? (bits == 32 || bits == 64)
                            : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return Fail(error, file, "unsupported bits per sample", formatOffset);
    if (rate < 1000 || rate > 384000)
        return Fail(error, file, "sample rate out of range", formatOffset);
    const size_t bytesPerSample = bits / 8u;
    // Also guarantees a divisor above zero below: 16-bit stereo must have a block of 4.
    if (blockAlign != bytesPerSample * channels)
        return Fail(error, file, "block size does not match the channels and sample size",
                    formatOffset);

    // A partial last frame is dropped: 10 bytes at a block of 4 give 2 frames, or 4 stereo
    // samples, so the loop stays inside the data.
    const size_t frames = dataSize / blockAlign;
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = DecodeSample(data + i * bytesPerSample, format, bits);
    (void)dataOffset;

    // The clip is named by the last path part with its extension: sounds/step.wav becomes
    // step.wav.
    std::string name = file;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels,
                                       std::move(samples));
}

std::shared_ptr<AudioClip> Read(const std::string& file, std::string& error) {
    // A pipe, a device or a runaway file at the path is refused before anything is read.
    std::string text, why;
    if (!RegularFile::Read(file, kMaxWavBytes, text, why)) {
        error = file + ": " + why;
        return nullptr;
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return Decode(bytes, file, error);
}

bool Write(const AudioClip& clip, const std::string& file, std::string& error) {
    const auto& s = clip.Samples();
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    const uint32_t channels = static_cast<uint32_t>(clip.Channels());
    const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36. 100 stereo
    // frames are 400 data bytes, so 436 stands here and the file has 444. Two-byte samples keep
    // the data even, so no padding is needed.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(kFormatPcm);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t v : s) put16(static_cast<uint16_t>(v));

    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = file + ": cannot create the file";
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    f.close();  // the tail is flushed here; a full disk shows only now
    if (!f) {
        error = file + ": write failed";
        return false;
    }
    return true;
}

}  // namespace Engine::WavFile
