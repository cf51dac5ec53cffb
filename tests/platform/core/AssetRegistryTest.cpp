/*
 * Registers a small loader for a test asset type and loads through it, checking which paths are
 * accepted, that a repeated load yields the same object, and that the object leads back to its
 * path. A type without a loader has to give null and a message.
 */
#include <gtest/gtest.h>

#include "platform/core/AssetRegistry.h"

using namespace Engine;

namespace {

struct Note {
    // Must match the name given to RegisterLoader below, since Load<Note> is passed no type name.
    static constexpr const char* kAssetType = "TestNote";
    std::string file;
};

TEST(AssetRegistry, PathsStayInsideTheAssetFolderAndAssetsAreShared) {
    int loads = 0;
    AssetRegistry::RegisterLoader("TestNote", [&](const std::string& file, std::string&) {
        ++loads;
        // The cast to void shares ownership with the original pointer, so a Note is still
        // destroyed as a Note.
        return std::static_pointer_cast<void>(std::make_shared<Note>(Note{file}));
    });
    struct Case {
        const char* path;
        bool ok;
    };
    // Two dots inside a name, as in boom..wav, are fine; a whole segment of one or two dots is
    // not.
    const Case cases[] = {{"sounds/boom..wav", true},
                          {"a/b/c.json", true},
                          {"../secret", false},
                          {"a/../../b", false},
                          {"/etc/passwd", false},
                          {"a//b", false},
                          {"./a", false},
                          {"a\\..\\b", false},
                          {"dir/", false},
                          {"", false}};
    for (const Case& c : cases) {
        std::string error;
        const auto note = AssetRegistry::Load<Note>(c.path, error);
        EXPECT_EQ(note != nullptr, c.ok) << c.path;
        if (!c.ok) {
            EXPECT_NE(error.find("must be relative to the asset folder"), std::string::npos)
                << c.path;
        }
    }
    std::string error;
    auto a = AssetRegistry::Load<Note>("a/b/c.json", error);
    auto b = AssetRegistry::Load<Note>("a/b/c.json", error);
    EXPECT_EQ(a, b);
    EXPECT_EQ(AssetRegistry::PathOf(a.get()), "a/b/c.json");
}

TEST(AssetRegistry, UnknownAssetTypeIsAnError) {
    std::string error;
    EXPECT_EQ(AssetRegistry::LoadUntyped("NoSuchType", "a.json", error), nullptr);
    EXPECT_NE(error.find("no loader for assets of type \"NoSuchType\""), std::string::npos);
}

}  // namespace
