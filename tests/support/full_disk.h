#pragma once

// A disk that fills up, for the key-value store's tests: a SQLite file
// system over the default one that, once full, refuses as a real full disk
// does (SQLITE_FULL, "database or disk is full") every write that would make
// a file longer, and takes the writes within a file's present size, whose
// blocks the disk has given out already. While it lives it is the default,
// so a store opened meanwhile writes through it.

#include <sqlite3.h>

#include <atomic>

namespace testing_support {

class FullDisk {
public:
    FullDisk()
    {
        State& s = state();
        s.base = sqlite3_vfs_find(nullptr);
        vfs_ = *s.base;
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + s.base->szOsFile;
        vfs_.zName = "quorval-full-disk";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &open;
        vfs_.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return base()->xDelete(base(), name, sync); };
        vfs_.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return base()->xAccess(base(), name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
            return base()->xFullPathname(base(), name, size, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs*, const char* name) { return base()->xDlOpen(base(), name); };
        vfs_.xDlError = [](sqlite3_vfs*, int size, char* out) { base()->xDlError(base(), size, out); };
        vfs_.xDlSym = [](sqlite3_vfs*, void* handle, const char* name) { return base()->xDlSym(base(), handle, name); };
        vfs_.xDlClose = [](sqlite3_vfs*, void* handle) { base()->xDlClose(base(), handle); };
        vfs_.xRandomness = [](sqlite3_vfs*, int size, char* out) { return base()->xRandomness(base(), size, out); };
        vfs_.xSleep = [](sqlite3_vfs*, int micros) { return base()->xSleep(base(), micros); };
        vfs_.xCurrentTime = [](sqlite3_vfs*, double* out) { return base()->xCurrentTime(base(), out); };
        vfs_.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return base()->xGetLastError(base(), size, out); };
        vfs_.xCurrentTimeInt64
            = [](sqlite3_vfs*, sqlite3_int64* out) { return base()->xCurrentTimeInt64(base(), out); };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(state().base, 1);
        state().full = state().everyWrite = false;
        state().refused = 0;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill() { state().full = true; }
    // Not a block left, not even where a file has room: every write fails.
    void refuseEveryWrite() { state().full = state().everyWrite = true; }
    void makeRoom() { state().full = state().everyWrite = false; }
    // How many writes the full disk refused so far.
    int refusedWrites() const { return state().refused; }

private:
    struct State {
        sqlite3_vfs* base = nullptr;
        std::atomic<bool> full {false};
        std::atomic<bool> everyWrite {false};
        std::atomic<int> refused {0};
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_vfs* base() { return state().base; }

    // The file SQLite sees; the default file system's own follows it.
    struct File {
        sqlite3_file file;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
    {
        sqlite3_file* own = real(file);
        if (state().full) {
            sqlite3_int64 size = 0;
            if (state().everyWrite || own->pMethods->xFileSize(own, &size) != SQLITE_OK || offset + amount > size) {
                ++state().refused;
                return SQLITE_FULL;
            }
        }
        return own->pMethods->xWrite(own, data, amount, offset);
    }

    static const sqlite3_io_methods* methods()
    {
        static const sqlite3_io_methods table = {
            1,
            [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), out, amount, offset);
            },
            &write,
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
        };
        return &table;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* own = reinterpret_cast<File*>(file);
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->file.pMethods = nullptr;
        const int rc = base()->xOpen(base(), name, own->real, flags, outFlags);
        if (rc == SQLITE_OK && own->real->pMethods)
            own->file.pMethods = methods();
        return rc;
    }

    sqlite3_vfs vfs_ {};
};

} // namespace testing_support
