// The layers as the sources keep them: the engine (platform/) includes nothing of the
// framework or the game; the framework only the engine; the game folders the engine, the
// framework and the advertising facade (ads/); the executable (app/) everything; bots/, once it
// exists, everything but app/, and nothing includes it but app/. And no header the framework or
// the game includes pulls in a library the engine keeps behind its facilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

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
    for (const char* top :
         {"platform", "framework", "shell", "missions", "excavator", "ads", "app", "bots"}) {
        const fs::path dir = fs::path(root) / top;
        if (!fs::exists(dir)) continue;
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

// The folders a file of `top` may include, besides the standard library and GLM.
bool MayInclude(const std::string& file, const std::string& top, const std::string& target) {
    static const std::set<std::string> game = {"shell", "missions", "excavator", "ads"};
    if (top == "platform") return target == "platform";
    if (top == "framework") return target == "platform" || target == "framework";
    if (game.count(top)) {
        if (target == "platform" || target == "framework" || target == "ads" || target == top)
            return true;
        // The level bot plays through the shell's and the excavator's buttons; it leaves the
        // missions with the other bots, for a module of their own above the game.
        return file == "missions/LevelBot.cpp" && (target == "shell" || target == "excavator");
    }
    if (top == "bots") return target != "app";
    return true;  // app/, the composition root
}

TEST(LayersTest, EachLayerIncludesOnlyTheLayersBelowIt) {
    const auto sources = ScanSources(Testing::SourceDir());
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << Testing::SourceDir();
    for (const auto& [file, inc] : sources) {
        const std::string top = TopFolder(file);
        for (const std::string& target : inc.quoted)
            EXPECT_TRUE(MayInclude(file, top, TopFolder(target)))
                << file << " includes \"" << target << "\"";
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
