// The state shared by the readers of one data file; internal to the assets facility.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/DataReader.h"

namespace Engine {

struct DataReader::State {
    std::string label;                                         // the file, for messages
    std::vector<std::string> errors;                           // "FILE: /pointer: what"
    std::set<std::string> used;                                // pointers of the keys read
    std::vector<std::pair<const void*, std::string>> records;  // objects read as records
};

}  // namespace Engine
