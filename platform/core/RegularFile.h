// Reading and replacing whole files without trusting what sits at a path. A reader is handed
// only a regular file of bounded size (a named pipe, a device or a folder is refused at once,
// and nothing is read past the cap even if the file grows meanwhile). A writer never follows
// a link planted beside its target: the new contents go to a file it creates itself, new and
// exclusive, in the target's folder, which then replaces the target in one rename.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

class RegularFile {
public:
    /// The largest content file (scene, template, animation, project settings) read, in bytes:
    /// many times the largest the game ships.
    static constexpr size_t kMaxContentBytes = 16u << 20;

    /// Reads all of `path` into `out`. False with `why` ("is not a regular file", "is larger
    /// than N bytes", "cannot be opened (No such file or directory)", ...) otherwise; `why`
    /// does not repeat the path.
    static bool Read(const std::string& path, size_t maxBytes, std::string& out, std::string& why);
    /// Whether `path` may be replaced by Write: nothing is there yet or a regular file is (a
    /// link to one counts as one; the rename replaces the link), and a new file can be made in
    /// its folder. False with `why` otherwise. Nothing is left behind.
    static bool CheckTarget(const std::string& path, std::string& why);
    /// Replaces `path` with `bytes`: written to a new file beside it, flushed to disk and
    /// renamed over it. On failure the target is as it was and no temporary file remains.
    static bool Write(const std::string& path, std::string_view bytes, std::string& why);
};

}  // namespace Engine
