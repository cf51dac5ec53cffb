// For fuzz targets whose reader takes a file: the input is written to one file in a folder of
// its own, made once per run (in memory, under /dev/shm, where there is one) and removed at
// exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Fuzz {

class FuzzFile {
public:
    /// `relative` is the file's path inside the folder ("resources/Fuzz.json").
    explicit FuzzFile(const std::string& relative) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "sitework-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) __builtin_trap();
        dir_ = tmpl;
        file_ = dir_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
    }
    ~FuzzFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Dir() const { return dir_; }
    const std::string& File() const { return file_; }
    /// Replaces the file's contents with the input.
    void Write(const uint8_t* data, size_t size) const {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) __builtin_trap();
    }

private:
    std::string dir_;
    std::string file_;
};

}  // namespace Fuzz
