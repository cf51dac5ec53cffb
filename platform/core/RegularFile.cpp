/*
 * Reads and replaces whole regular files, refusing folders, pipes and devices; a failure returns
 * false with a phrase in `why` that reads on from a file name. Write runs CheckTarget, fills a
 * temporary file beside the target, syncs and closes it, then renames it over the target, so the
 * old content stays in place until the new is complete.
 */
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Engine {
namespace {

std::string Errno(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Closes its descriptor on every return path; -1 means there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A new file beside `path`, made exclusively (O_EXCL never follows a link, dangling or not):
// PATH.part-XXXXXX. Its name goes to `temporary`.
int CreateBeside(const std::string& path, std::string& temporary, std::string& why) {
    // mkostemp overwrites the six X's in place, so `temporary` ends up holding the real name.
    // Staying in the target's folder keeps Write's rename within one file system.
    temporary = path + ".part-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        why = Errno("is in a folder where no file can be made");
        temporary.clear();
        return -1;
    }
    ::fchmod(fd, 0644);  // as a file the user made; mkostemp makes it private
    return fd;
}

}  // namespace

bool RegularFile::Read(const std::string& path, size_t maxBytes, std::string& out,
                       std::string& why) {
    out.clear();
    // Without blocking: a named pipe would wait for a writer before its type can be checked.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
        why = Errno("cannot be opened");
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        why = Errno("cannot be read");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is not a regular file (a folder)" : "is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "is larger than " + std::to_string(maxBytes) + " bytes (" +
              std::to_string(st.st_size) + ")";
        return false;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Errno("cannot be read");
            out.clear();
            return false;
        }
        if (n == 0) return true;
        // The file may have grown since fstat: with a limit of 100, a reported 90 bytes followed
        // by reads of 90 and 20 is refused here.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            why = "is larger than " + std::to_string(maxBytes) + " bytes";
            out.clear();
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool RegularFile::CheckTarget(const std::string& path, std::string& why) {
    if (path.empty() || path.back() == '/') {
        why = "is not a file name";
        return false;
    }
    // stat follows links, so a link to a folder is refused, while a dangling link gives ENOENT and
    // passes as a file yet to be made.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = "is not a regular file (a folder)";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = "is not a regular file";
            return false;
        }
    } else if (errno != ENOENT) {
        why = Errno("cannot be looked at");
        return false;
    }
    // Trial run: making and deleting a neighbour shows that the folder accepts new files without
    // touching the target.
    std::string temporary;
    const int fd = CreateBeside(path, temporary, why);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temporary.c_str());
    return true;
}

bool RegularFile::Write(const std::string& path, std::string_view bytes, std::string& why) {
    if (!CheckTarget(path, why)) return false;
    std::string temporary;
    Fd f{CreateBeside(path, temporary, why)};
    if (f.fd < 0) return false;
    auto fail = [&](const char* what) {
        // Taken before unlink, which could overwrite errno.
        why = Errno(what);
        ::unlink(temporary.c_str());
        return false;
    };
    // write may accept only part of the bytes, so each pass continues from `done`.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot be written");
        }
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, so that after a crash the target's name does not lead to data that
    // never reached the disk.
    if (::fsync(f.fd) != 0) return fail("cannot be written");
    // Taken out of `f` first, so its destructor cannot close the number again; close is called by
    // hand because it may report a late write error.
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) return fail("cannot be written");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot be replaced");
    return true;
}

}  // namespace Engine
