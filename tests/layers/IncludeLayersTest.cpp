// Which folder may include which. Every quoted include of the source folders is checked
// against the layers: the engine includes nothing above it, the character framework only the
// engine, a game folder the engine, the framework and the advertising facade but no other
// game folder, the bots everything below them, the executable everything. An include that
// points up (or across game folders) fails here, naming the file and line; so does a library
// of a source folder that links a library of a folder it may not include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

enum class Layer { Engine, Framework, Game, Bots, App };

struct Folder {
    std::string_view name;
    Layer layer;
};

// Every top folder of the sources, with its layer.
constexpr Folder kFolders[] = {
    {"platform", Layer::Engine}, {"framework", Layer::Framework}, {"ads", Layer::Game},
    {"shell", Layer::Game},      {"missions", Layer::Game},       {"excavator", Layer::Game},
    {"sounds", Layer::Game},     {"bots", Layer::Bots},           {"app", Layer::App}};

// The one game folder the other game folders call: the screens show ads through it.
constexpr std::string_view kAdsFacade = "ads";

std::optional<Layer> LayerOf(std::string_view folder) {
    for (const Folder& f : kFolders)
        if (f.name == folder) return f.layer;
    return std::nullopt;
}

std::string_view TopFolder(std::string_view path) {
    return path.substr(0, path.find('/'));
}

// Empty when a file of the top folder `from` may include `header` (a path from the source
// root, or a bare name in the including file's own folder); otherwise why it may not.
std::string Refusal(std::string_view from, std::string_view header) {
    if (header.find('/') == std::string_view::npos) return {};
    const std::string_view to = TopFolder(header);
    const std::optional<Layer> own = LayerOf(from);
    const std::optional<Layer> theirs = LayerOf(to);
    if (!own) return std::string(from) + " is in no layer";
    if (!theirs) return std::string(to) + " is not a source folder";
    if (to == from) return {};
    if (*theirs > *own) return "it lies in a layer above " + std::string(from);
    if (*own == Layer::Game && *theirs == Layer::Game && to != kAdsFacade)
        return "a game folder includes no other game folder but the ads facade";
    return {};
}

TEST(IncludeLayers, EachLayerIncludesOnlyWhatLiesBelowIt) {
    struct Case {
        std::string_view from, header;
        bool allowed;
    };
    const Case cases[] = {
        {"platform", "platform/core/World.h", true},
        {"platform", "framework/core/HumanoidCore.h", false},
        {"platform", "shell/GamePlay.h", false},
        {"platform", "bots/ButtonTaps.h", false},
        {"framework", "platform/physics/Rigidbody.h", true},
        {"framework", "framework/camera/CameraCore.h", true},
        {"framework", "missions/LevelGoals.h", false},
        {"shell", "framework/player/PlayerController.h", true},
        {"shell", "ads/Ads.h", true},
        {"missions", "shell/ButtonTaps.h", false},
        {"excavator", "missions/LevelGoals.h", false},
        {"ads", "shell/GamePlay.h", false},
        {"sounds", "sounds/Synth.h", true},
        {"shell", "bots/ButtonTaps.h", false},
        {"shell", "app/Facilities.h", false},
        {"bots", "missions/LevelGoals.h", true},
        {"bots", "sounds/GameSounds.h", true},
        {"bots", "app/Facilities.h", false},
        {"app", "bots/BotsModule.h", true},
        {"app", "Facilities.h", true},
        {"shell", "tests/support/EngineFixture.h", false},
        {"tools", "platform/core/World.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(c.from, c.header).empty(), c.allowed) << c.from << " -> " << c.header;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The build files of a source folder and its sub-folders.
std::vector<fs::path> BuildFilesOf(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename() == "CMakeLists.txt") files.push_back(entry.path());
    return files;
}

TEST(IncludeLayers, TheSourcesKeepTheLayers) {
    const fs::path root = Testing::SourceDir();
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::string faults;
    for (const Folder& folder : kFolders) {
        SCOPED_TRACE(folder.name);
        const fs::path dir = root / folder.name;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        bool read = false;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".h" && file.extension() != ".cpp") continue;
            read = true;
            std::ifstream in(file);
            std::string text;
            std::smatch match;
            for (int line = 1; std::getline(in, text); ++line) {
                if (!std::regex_search(text, match, include)) continue;
                const std::string why = Refusal(folder.name, match[1].str());
                if (!why.empty())
                    faults += fs::relative(file, root).string() + ":" + std::to_string(line) +
                              ": includes \"" + match[1].str() + "\": " + why + "\n";
            }
        }
        EXPECT_TRUE(read) << "no sources in " << dir;
    }
    EXPECT_EQ(faults, "");
}

// Linking is including's other half: a library that links one above it (or a game library
// that links another game folder's) would let its sources call up without an include.
TEST(IncludeLayers, TheLibrariesLinkOnlyWhatTheyMayInclude) {
    const fs::path root = Testing::SourceDir();
    const std::regex library(R"(add_library\(\s*(\w+))");
    const std::regex links(R"(target_link_libraries\(\s*(\w+)([^)]*)\))");
    const std::regex word(R"(\w+)");
    std::map<std::string, std::string> folderOf;  // library -> its top source folder
    for (const Folder& folder : kFolders)
        for (const fs::path& file : BuildFilesOf(root / folder.name)) {
            const std::string text = ReadFile(file);
            for (std::sregex_iterator m(text.begin(), text.end(), library), end; m != end; ++m)
                folderOf[(*m)[1].str()] = std::string(folder.name);
        }
    ASSERT_EQ(folderOf["sw_missions"], "missions");
    std::string faults;
    for (const Folder& folder : kFolders)
        for (const fs::path& file : BuildFilesOf(root / folder.name)) {
            const std::string text = ReadFile(file);
            for (std::sregex_iterator m(text.begin(), text.end(), links), end; m != end; ++m) {
                const std::string target = (*m)[1].str(), list = (*m)[2].str();
                for (std::sregex_iterator w(list.begin(), list.end(), word); w != end; ++w) {
                    const auto linked = folderOf.find(w->str());
                    if (linked == folderOf.end()) continue;  // a system or shared library
                    const std::string why = Refusal(folder.name, linked->second + "/");
                    if (!why.empty())
                        faults += fs::relative(file, root).string() + ": " + target + " links " +
                                  linked->first + ": " + why + "\n";
                }
            }
        }
    EXPECT_EQ(faults, "");
}

// A module folder added to the build must be placed in a layer first.
TEST(IncludeLayers, EveryModuleFolderHasALayer) {
    const fs::path root = Testing::SourceDir();
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
        if (name == "tests" || name == "bench" || name == "tools" || name.starts_with("build"))
            continue;
        EXPECT_TRUE(LayerOf(name)) << name << " builds sources but is in no layer";
    }
}

}  // namespace
