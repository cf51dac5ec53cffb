// The layers as the sources keep them: the engine (platform/) includes nothing of the
// framework or the game; the framework only the engine; the game folders the engine, the
// framework and the advertising facade (ads/), no other game folder; the bots (bots/)
// everything but app/, and nothing includes them but app/; the executable (app/) everything.
// A library links only what its folder may include, every folder that builds sources has a
// layer, and no header the framework or the game includes pulls in a library the engine keeps
// behind its facilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// Every folder of the tree that builds sources, by layer below.
const std::set<std::string> kGame = {"shell", "missions", "excavator", "ads", "sounds"};
const std::vector<std::string> kModuleFolders = {
    "platform", "framework", "shell", "missions", "excavator", "ads", "sounds", "bots", "app"};

// The first folder of a path in the tree ("platform" for "platform/core/World.h").
std::string TopFolder(const std::string& path) {
    return path.substr(0, path.find('/'));
}

struct Includes {
    std::vector<std::string> quoted;  // "folder/File.h", from the repository root
    std::vector<std::string> angled;  // <library/header.h>
};

// Every source of the module folders, by path from the repository root.
std::map<std::string, Includes> ScanSources(const std::string& root) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::map<std::string, Includes> out;
    for (const std::string& top : kModuleFolders) {
        const fs::path dir = fs::path(root) / top;
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            Includes& inc = out[fs::relative(entry.path(), root).generic_string()];
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, include))
                    (m[1] == "\"" ? inc.quoted : inc.angled).push_back(m[2]);
        }
    }
    return out;
}

// Whether a file of the folder `top` may include a header of the folder `target` (besides the
// standard library and GLM); the same rule says which libraries its folder may link.
bool MayInclude(const std::string& top, const std::string& target) {
    if (top == "platform") return target == "platform";
    if (top == "framework") return target == "platform" || target == "framework";
    if (kGame.count(top))
        return target == "platform" || target == "framework" || target == "ads" || target == top;
    if (top == "bots") return target != "app" && (target == "bots" || MayInclude("app", target));
    if (top == "app")
        return target == "app" || target == "bots" || target == "platform" ||
               target == "framework" || kGame.count(target) > 0;
    return false;  // not a module folder
}

TEST(LayersTest, TheRuleOfEachLayer) {
    struct Case {
        const char* top;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"platform", "framework", false}, {"platform", "shell", false},
        {"platform", "bots", false},      {"framework", "platform", true},
        {"framework", "missions", false}, {"shell", "framework", true},
        {"shell", "ads", true},           {"missions", "shell", false},
        {"excavator", "missions", false}, {"ads", "shell", false},
        {"shell", "bots", false},         {"sounds", "app", false},
        {"bots", "missions", true},       {"bots", "sounds", true},
        {"bots", "app", false},           {"app", "bots", true},
        {"shell", "tests", false},        {"tools", "platform", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayInclude(c.top, c.target), c.allowed) << c.top << " -> " << c.target;
}

TEST(LayersTest, EachLayerIncludesOnlyTheLayersBelowIt) {
    const auto sources = ScanSources(Testing::SourceDir());
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << Testing::SourceDir();
    for (const auto& [file, inc] : sources) {
        const std::string top = TopFolder(file);
        for (const std::string& target : inc.quoted) {
            if (target.find('/') == std::string::npos) continue;  // a name of its own folder
            EXPECT_TRUE(MayInclude(top, TopFolder(target)))
                << file << " includes \"" << target << "\"";
        }
    }
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Linking is including's other half: a library that links one above it (or a game library
// that links another game folder's) lets its sources call up without an include showing it.
TEST(LayersTest, EachLibraryLinksOnlyWhatItsFolderMayInclude) {
    const fs::path root = Testing::SourceDir();
    std::vector<std::pair<std::string, std::string>> buildFiles;  // top folder, text
    for (const std::string& top : kModuleFolders)
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.path().filename() == "CMakeLists.txt")
                buildFiles.emplace_back(top, ReadFile(entry.path()));
    static const std::regex library(R"(add_library\(\s*(\w+))");
    static const std::regex links(R"(target_link_libraries\(\s*(\w+)([^)]*)\))");
    static const std::regex word(R"(\w+)");
    std::map<std::string, std::string> folderOf;  // library -> the top folder that builds it
    for (const auto& [top, text] : buildFiles)
        for (std::sregex_iterator m(text.begin(), text.end(), library), end; m != end; ++m)
            folderOf[(*m)[1].str()] = top;
    ASSERT_EQ(folderOf["sw_missions"], "missions");
    ASSERT_EQ(folderOf["sw_bots"], "bots");
    for (const auto& [top, text] : buildFiles)
        for (std::sregex_iterator m(text.begin(), text.end(), links), end; m != end; ++m) {
            const std::string target = (*m)[1].str(), list = (*m)[2].str();
            for (std::sregex_iterator w(list.begin(), list.end(), word); w != end; ++w) {
                const auto linked = folderOf.find(w->str());
                if (linked == folderOf.end()) continue;  // a system library or sw_options
                EXPECT_TRUE(MayInclude(top, linked->second))
                    << top << ": " << target << " links " << linked->first;
            }
        }
}

// A folder added to the build is placed in a layer first.
TEST(LayersTest, EveryFolderThatBuildsSourcesHasALayer) {
    for (const auto& entry : fs::directory_iterator(Testing::SourceDir())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
        if (name == "tests" || name == "bench" || name == "tools" || name.starts_with("build"))
            continue;
        EXPECT_TRUE(MayInclude(name, name)) << name << " builds sources but has no layer";
    }
}

TEST(LayersTest, NoHeaderAboveTheEngineReachesALibraryBehindAFacility) {
    const auto sources = ScanSources(Testing::SourceDir());
    static const std::vector<std::string> hidden = {
        "bt",  "BulletCollision/",  "BulletDynamics/", "LinearMath/", "SDL", "AL/", "sqlite3",
        "GL/", "recastnavigation/", "Recast",          "Detour"};
    // Walks the quoted includes of one file, headers of the tree only, each once.
    const auto reaches = [&](const std::string& start, std::string& via) {
        std::vector<std::string> todo = {start};
        std::set<std::string> seen;
        while (!todo.empty()) {
            const std::string f = todo.back();
            todo.pop_back();
            if (!seen.insert(f).second) continue;
            const auto it = sources.find(f);
            if (it == sources.end()) continue;
            if (f != start)
                for (const std::string& lib : it->second.angled)
                    for (const std::string& h : hidden)
                        if (lib.rfind(h, 0) == 0) {
                            via = f + " includes <" + lib + ">";
                            return true;
                        }
            for (const std::string& q : it->second.quoted) todo.push_back(q);
        }
        return false;
    };
    for (const auto& [file, inc] : sources) {
        const std::string top = TopFolder(file);
        if (top == "platform" || top == "app") continue;
        std::string via;
        EXPECT_FALSE(reaches(file, via)) << file << " reaches a hidden library: " << via;
        // Its own includes too: game code never names such a library itself.
        for (const std::string& lib : inc.angled)
            for (const std::string& h : hidden)
                EXPECT_NE(lib.rfind(h, 0), 0u) << file << " includes <" << lib << ">";
    }
}

}  // namespace
