// The procedural interface pictures and the sprite loader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/ui/Sprite.h"
#include "platform/ui/UiSprites.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Compares the PNGs under assets/ui with what UiSprites::Draw makes now, down to the last pixel
// byte, so a change to the drawing code fails here until the files are written again.
TEST(SpritesTest, CommittedPicturesMatchWhatTheToolDraws) {
    for (const std::string& name : UiSprites::Names()) {
        SCOPED_TRACE(name);
        const auto drawn = UiSprites::Draw(name);
        ASSERT_TRUE(drawn);
        std::string error;
        const auto file = Sprite::Load(Testing::SourceDir() + "/assets/ui/" + name + ".png", error);
        ASSERT_TRUE(file) << error << " (run ui-sprites assets/ui)";
        EXPECT_EQ(file->width, drawn->width);
        EXPECT_EQ(file->height, drawn->height);
        // Comparing inside EXPECT_TRUE keeps a mismatch to a short message instead of printing
        // pixel bytes.
        EXPECT_TRUE(file->rgba == drawn->rgba);
        EXPECT_EQ(file->border, drawn->border);
        // Every picture has something visible in it.
        bool visible = false;
        // Starting at 3 and stepping by 4 visits the alpha byte of each RGBA pixel; one above 128
        // is enough.
        for (size_t i = 3; i < drawn->rgba.size(); i += 4)
            visible = visible || drawn->rgba[i] > 128;
        EXPECT_TRUE(visible);
    }
    EXPECT_EQ(UiSprites::Draw("no-such-picture"), nullptr);
}

TEST(SpritesTest, BadPicturesAndBorderFilesAreClearErrors) {
    Testing::TempDir dir;
    const std::string png = Testing::SourceDir() + "/assets/ui/panel.png";
    auto copy = [&](const std::string& to) {
        std::ifstream in(png, std::ios::binary);
        std::ofstream(to, std::ios::binary) << in.rdbuf();
    };
    struct Case {
        const char* what;
        const char* border;  // content of the border file, null for none
        const char* error;
    };
    // In the last case the two 60s add up to 120, more than the picture's 96 pixels.
    const Case cases[] = {
        {"not JSON", "{border", "is not valid JSON"},
        {"three numbers", "{\"border\": [1, 2, 3]}", "must be four numbers"},
        {"wider than the picture", "{\"border\": [60, 0, 60, 0]}", "does not fit the 96x96"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Path() + "/p" + std::to_string(n++) + ".png";
        copy(file);
        // The border file is named after the whole picture name, p0.png.json for the first case.
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Load reads it.
        std::ofstream(file + ".json") << c.border;
        std::string error;
        EXPECT_EQ(Sprite::Load(file, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The message must also say which file is at fault; the path of the border file contains
        // the picture's path and passes too.
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(Sprite::Load(dir.Path() + "/missing.png", error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    { std::ofstream(dir.Path() + "/junk.png") << "junk"; }
    EXPECT_EQ(Sprite::Load(dir.Path() + "/junk.png", error), nullptr);
    EXPECT_NE(error.find("not a readable picture"), std::string::npos);
    // A named pipe in a picture's place is refused at once, never waited on.
    ASSERT_EQ(::mkfifo((dir.Path() + "/pipe.png").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here: a
    // Load that opened it first would hang the test.
    EXPECT_EQ(Sprite::Load(dir.Path() + "/pipe.png", error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
