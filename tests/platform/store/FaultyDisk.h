// A disk that fails on demand, for the store's tests: an SQLite file system that passes every
// call to the real one, except that while a fault is set, reads, writes or the growing of the
// shared-memory index fail with the code given (SQLITE_IOERR_READ, SQLITE_FULL, ...). It is the
// default file system while a FaultyDisk lives.
#pragma once

#include <sqlite3.h>

namespace Testing {

class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    /// Reads fail with `code` (0: they work).
    void FailReads(int code) { readFault = code; }
    /// Writes, truncations and the mapping of the shared-memory index fail with `code`.
    void FailWrites(int code) { writeFault = code; }

    static inline int readFault = 0;
    static inline int writeFault = 0;

private:
    sqlite3_vfs vfs_{};
};

}  // namespace Testing
