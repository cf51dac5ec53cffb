/*
 * Registers a thin SQLite file system in front of the default one. SQLite calls the free functions
 * here through two tables: the vfs filled in by the constructor, and kMethods, which Open attaches
 * to a file once the real open has succeeded. Each function forwards to the real counterpart, but
 * Read, Write, Truncate and ShmMap first check the fault codes. Those codes are static because the
 * callbacks get only SQLite's pointers, not the FaultyDisk, so all instances share them.
 */
#include "tests/platform/store/FaultyDisk.h"

namespace Testing {
namespace {

// A file of the faulty disk: the real file follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite knows only this part, and Real() casts its pointer back
    // to the whole File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    // Zero is SQLITE_OK, so a nonzero code both switches the fault on and is the result. The
    // buffer is left untouched.
    if (FaultyDisk::readFault) return FaultyDisk::readFault;
    return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (FaultyDisk::writeFault) return FaultyDisk::writeFault;
    return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (FaultyDisk::writeFault) return FaultyDisk::writeFault;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // Fails whatever `extend` says, so mapping a region that already exists fails too.
    if (FaultyDisk::writeFault) return FaultyDisk::writeFault;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Version 2 offers the shared-memory methods but not xFetch and xUnfetch, the two nulls at the
// end. Raising it to 3 would let SQLite call them; without them file contents are read through
// Read, where the fault applies.
const sqlite3_io_methods kMethods = {
    2,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    nullptr,
    nullptr,
};

sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Cleared first because the memory may hold anything, and Close takes null to mean that there
    // is no real file to close.
    file->real->pMethods = nullptr;
    // The real vfs must get itself as the argument, not this wrapper, since it may use its own
    // fields such as pAppData.
    const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, file->real, flags, outFlags);
    // SQLite calls xClose even on a failed open once pMethods is set.
    file->base.pMethods = rc == SQLITE_OK ? &kMethods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, n, out);
}
int Randomness(sqlite3_vfs* vfs, int n, char* out) {
    return RealVfs(vfs)->xRandomness(RealVfs(vfs), n, out);
}
int Sleep(sqlite3_vfs* vfs, int micro) {
    return RealVfs(vfs)->xSleep(RealVfs(vfs), micro);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int LastError(sqlite3_vfs* vfs, int n, char* out) {
    return RealVfs(vfs)->xGetLastError(RealVfs(vfs), n, out);
}

}  // namespace

FaultyDisk::FaultyDisk() {
    // Looked up before registering; afterwards the default would be this vfs, and calls would
    // forward to themselves.
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    vfs_.iVersion = 1;
    // SQLite allocates this many bytes per file, so Open can place the real file right after File.
    // With 8-byte pointers File takes 16, so a real size of 120 gives 136.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs_.mxPathname = real->mxPathname;
    vfs_.zName = "sitework-faulty-disk";
    vfs_.pAppData = real;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = LastError;
    readFault = writeFault = 0;
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyDisk::~FaultyDisk() {
    // Connections opened through vfs_ keep pointing to it, so they must be closed before this
    // object goes.
    sqlite3_vfs_unregister(&vfs_);
    readFault = writeFault = 0;
}

}  // namespace Testing
