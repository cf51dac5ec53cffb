// libFuzzer target for the store's open path: any bytes are the store file of a fresh data
// directory. Whatever they are, the store opens (on the file, on a new file with the old one
// set aside, or in memory), keeps what is written to it and never crashes; a file set aside
// is kept under its new name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

using namespace Engine;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static Fuzz::FuzzFile file{"data/store.db"};
    static const bool quiet = (Log::SetStderr(false), true);
    (void)quiet;
    const fs::path dir = fs::path(file.File()).parent_path();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    file.Write(data, size);
    {
        auto store = Store::Open(file.File());
        if (!store) __builtin_trap();
        if (!store->SetAsideFile().empty() && !fs::exists(store->SetAsideFile())) __builtin_trap();
        (void)store->GetInt("Level1");
        if (!store->SetInt("Control", 3) || store->GetInt("Control") != 3) __builtin_trap();
        if (!store->DeleteKey("Control") || store->HasKey("Control")) __builtin_trap();
    }
    return 0;
}
