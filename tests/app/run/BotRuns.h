// Running the sitework executable from the end-to-end tests and reading what a bot left in
// its data folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/store/Store.h"

namespace BotRuns {

/// Runs the executable with these arguments, output dropped; its exit code (-1: no exit).
inline int RunExe(const std::string& args) {
    const std::string cmd = std::string(SW_SITEWORK_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The log a run wrote into its data folder.
inline std::string ReadLog(const std::string& dataDir) {
    std::ifstream in(dataDir + "/sitework.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The store of a data folder.
inline std::unique_ptr<Engine::Store> OpenStore(const std::string& dataDir) {
    return Engine::Store::Open(Engine::Store::FileIn(dataDir));
}

/// Game time of every "[LevelBot] level N complete at T s" line, in order, with N.
struct Completion {
    int level;
    double at;
};
inline std::vector<Completion> Completions(const std::string& log) {
    std::vector<Completion> out;
    const std::regex line("\\[LevelBot\\] level ([0-9]+) complete at ([0-9.]+) s");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        out.push_back({std::stoi((*it)[1].str()), std::stod((*it)[2].str())});
    return out;
}

}  // namespace BotRuns
