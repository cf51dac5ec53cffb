/*
 * Finds the source folder, reads the device switch and manages temporary folders for the tests.
 */
#include "tests/support/EngineFixture.h"

#include <cstdlib>
#include <filesystem>

namespace Testing {

std::string SourceDir() {
    if (const char* s = std::getenv("SW_SOURCE_DIR"); s && *s) return s;
    return std::filesystem::current_path().string();
}

bool MissingDevicesAllowed() {
    const char* s = std::getenv("SW_ALLOW_MISSING_DEVICES");
    return s && *s && std::string(s) != "0";
}

TempDir::TempDir() {
    namespace fs = std::filesystem;
    // mkdtemp fills in the X's in place; if it fails, path_ stays empty and the destructor removes
    // nothing.
    std::string tmpl = (fs::temp_directory_path() / "sitework-test-XXXXXX").string();
    if (char* p = mkdtemp(tmpl.data())) path_ = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace Testing
