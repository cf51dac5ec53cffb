// WAV decoding: the formats we read, malformed files reported with file and place, and the
// loader behind "AudioClip" assets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AssetRegistry.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// A WAV image with the given header values and data bytes.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool oddChunkFirst = false) {
    std::vector<uint8_t> out;
    // Numbers in a RIFF file are little-endian, so the lowest byte goes out first: 0x1234 as 16
    // bits becomes 34 12.
    auto p32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto p16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Copies exactly four characters and leaves out the terminating zero, so the tag must have at
    // least four.
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The total size is not known yet; this zero holds its place until the end of the function.
    p32(0);
    tag("WAVE");
    if (oddChunkFirst) {  // an unknown chunk of odd size, padded
        tag("LIST");
        // The size says 3 although four bytes follow: chunks start at even offsets, and the pad
        // byte is not counted. A reader that skips only 3 bytes would look for the next tag one
        // byte too early.
        p32(3);
        out.insert(out.end(), {1, 2, 3, 0});
    }
    tag("fmt ");
    // The six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    p32(16);
    p16(format);
    p16(channels);
    p32(rate);
    // Bytes per second, followed by bytes per frame. Two channels of 16 bits at 8000 Hz give 32000
    // and 4.
    p32(rate * channels * bits / 8);
    p16(channels * bits / 8);
    p16(bits);
    tag("data");
    p32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out the 8 bytes of its own tag and size field. The copy uses the byte
    // order of the machine, which matches the file on a little-endian one.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

TEST(WavFile, DecodesEachSampleFormatToSixteenBits) {
    std::string error;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int16_t first, second;
    };
    // The float samples are stored as their raw bit patterns, so they are copied as bytes and not
    // converted.
    float f[2] = {0.5f, -1.0f};
    std::vector<uint8_t> floats(8);
    std::memcpy(floats.data(), f, 8);
    // Each image holds two samples. Eight-bit samples are unsigned with silence at 128, so 128
    // gives 0 and 0 gives (0 - 128) * 256 = -32768. The 24-bit sample 0x1234ff loses its low byte
    // without rounding up. The float results fit a scale of 32767 with rounding: 0.5 gives 16383.5
    // and so 16384, and -1.0 gives -32767, not -32768.
    const Case cases[] = {
        {"pcm8", Wav(1, 1, 8000, 8, {128, 0}), 0, -32768},
        {"pcm16", Wav(1, 1, 8000, 16, {0x34, 0x12, 0x00, 0x80}), 0x1234, -32768},
        {"pcm24", Wav(1, 1, 8000, 24, {0xff, 0x34, 0x12, 0, 0, 0x80}), 0x1234, -32768},
        {"float32", Wav(3, 1, 8000, 32, floats), 16384, -32767},
        {"padded chunk", Wav(1, 1, 8000, 16, {1, 0, 2, 0}, true), 1, 2},
    };
    for (const Case& c : cases) {
        auto clip = WavFile::Decode(c.image, c.what, error);
        // These two must be ASSERTs: a null clip or a short one would make the lines after them
        // read invalid memory.
        ASSERT_TRUE(clip) << c.what << ": " << error;
        ASSERT_EQ(clip->FrameCount(), 2u) << c.what;
        EXPECT_EQ(clip->Samples()[0], c.first) << c.what;
        EXPECT_EQ(clip->Samples()[1], c.second) << c.what;
    }
}

TEST(WavFile, MalformedFilesNameTheFileAndThePlace) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;
    };
    std::vector<uint8_t> truncated = Wav(1, 1, 8000, 16, {1, 0});
    // The size field starts at byte 16, after the 12-byte file header and the 4-byte tag. The
    // whole image is only 46 bytes long. The error gives byte 12, where the chunk begins, and not
    // the place of the bad size.
    truncated[16] = 200;  // fmt chunk claims more bytes than the file holds
    std::vector<uint8_t> noData = Wav(1, 1, 8000, 16, {});
    // With no samples, the last 8 bytes are just the tag and size of the data chunk, so cutting
    // them removes that chunk and leaves fmt whole.
    noData.resize(noData.size() - 8);
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file at byte 0"},
        {"text", std::vector<uint8_t>(40, 'x'), "not a RIFF/WAVE file"},
        {"truncated", truncated, "chunk runs past the end of the file at byte 12"},
        {"nodata", noData, "no data chunk"},
        {"adpcm", Wav(2, 1, 8000, 4, {0}), "unsupported sample format"},
        {"surround", Wav(1, 6, 8000, 16, {0}), "unsupported channel count"},
        {"bits12", Wav(1, 1, 8000, 12, {0}), "unsupported bits per sample"},
        {"rate0", Wav(1, 1, 0, 16, {0, 0}), "sample rate out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WavFile::Decode(c.image, std::string("sounds/") + c.what + ".wav", error))
            << c.what;
        EXPECT_NE(error.find(std::string("sounds/") + c.what + ".wav: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavFile, DamagedFilesNeverReadOutOfBounds) {
    // Every truncation and many byte changes of valid files: each either decodes or reports
    // an error; the sanitizer build checks that no byte outside the image is read.
    std::vector<std::vector<uint8_t>> originals = {
        Wav(1, 2, 8000, 16, std::vector<uint8_t>(64, 7), true),
        Wav(3, 1, 8000, 32, std::vector<uint8_t>(32, 0))};
    // A linear congruential generator with a fixed seed bends the same bytes in every run, so a
    // failure can be repeated. The shift keeps the upper 31 bits, because the low bits of such a
    // generator repeat after short periods.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    size_t decoded = 0, rejected = 0;
    for (const auto& original : originals) {
        // Runs from the empty file to one byte short of the whole.
        for (size_t n = 0; n < original.size(); ++n) {
            std::string error;
            // The shortened image gets a vector of its own, so a read past the cut leaves the
            // allocation instead of landing in the rest of the original.
            std::vector<uint8_t> cut(original.begin(),
                                     original.begin() + static_cast<std::ptrdiff_t>(n));
            (WavFile::Decode(cut, "cut.wav", error) ? decoded : rejected)++;
        }
        for (int i = 0; i < 3000; ++i) {
            std::vector<uint8_t> bent = original;
            // The picks may hit the same byte twice or change only sample data, so a bent file can
            // still be valid.
            for (int k = 0; k < 3; ++k) bent[next() % bent.size()] = static_cast<uint8_t>(next());
            std::string error;
            if (WavFile::Decode(bent, "bent.wav", error)) {
                ++decoded;
            } else {
                ++rejected;
                // Searching backwards from position 0 can match only at the start, so this checks
                // that the error begins with the file name.
                EXPECT_EQ(error.rfind("bent.wav: ", 0), 0u) << error;
            }
        }
    }
    // Both outcomes must occur, or the loops would have exercised only one side of the decoder.
    EXPECT_GT(decoded, 0u);
    EXPECT_GT(rejected, 0u);
}

TEST(WavFile, WriteThenReadGivesTheSameClip) {
    Testing::TempDir dir;
    // Six interleaved samples in two channels make three frames, and the values include both ends
    // of the 16-bit range.
    std::vector<int16_t> samples{0, 1000, -1000, 32767, -32768, 5};
    AudioClip clip("stereo", 22050, 2, samples);
    std::string error;
    const std::string file = dir.Path() + "/stereo.wav";
    ASSERT_TRUE(WavFile::Write(clip, file, error)) << error;
    auto back = WavFile::Read(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->SampleRate(), 22050);
    EXPECT_EQ(back->Channels(), 2);
    EXPECT_EQ(back->Samples(), samples);
    EXPECT_DOUBLE_EQ(back->Length(), 3.0 / 22050.0);
    EXPECT_FALSE(WavFile::Read(dir.Path() + "/missing.wav", error));
    EXPECT_NE(error.find("missing.wav: cannot be opened"), std::string::npos) << error;
    // A named pipe in a sound's place is refused at once, never waited on.
    const std::string pipe = dir.Path() + "/pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(WavFile::Read(pipe, error));
    EXPECT_NE(error.find("pipe.wav: is not a regular file"), std::string::npos) << error;
}

TEST(WavFile, AssetRegistryLoadsClipsAndHoldsMadeOnes) {
    Testing::TempDir dir;
    RegisterAudioTypes();
    // The root is shared by the whole process, so the old one is kept here and put back at the
    // end.
    const std::string oldRoot = AssetRegistry::Root();
    AssetRegistry::SetRoot(dir.Path());
    std::string error;
    ASSERT_TRUE(WavFile::Write(AudioClip("beep", 8000, 1, std::vector<int16_t>(800)),
                               dir.Path() + "/beep.wav", error));
    auto loaded = AssetRegistry::Load<AudioClip>("beep.wav", error);
    ASSERT_TRUE(loaded) << error;
    // 800 frames at 8000 Hz last 0.1 s.
    EXPECT_DOUBLE_EQ(loaded->Length(), 0.1);
    // Comparing shared pointers compares addresses, so the second load must return the very same
    // clip and not an equal copy.
    EXPECT_EQ(AssetRegistry::Load<AudioClip>("beep.wav", error), loaded);

    auto made = std::make_shared<AudioClip>("horn", 8000, 1, std::vector<int16_t>(80));
    // The folder has no file of this name, so the load below can succeed only by finding the
    // object put in here.
    AssetRegistry::Put(AudioClip::kAssetType, "sounds/horn", made);
    EXPECT_EQ(AssetRegistry::Load<AudioClip>("sounds/horn", error), made);

    std::ofstream(dir.Path() + "/bad.wav") << "not audio";
    EXPECT_FALSE(AssetRegistry::Load<AudioClip>("bad.wav", error));
    EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
    AssetRegistry::Clear();
    AssetRegistry::SetRoot(oldRoot);
}

}  // namespace
