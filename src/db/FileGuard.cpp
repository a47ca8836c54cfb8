// This file defines the C library's open functions; their fortified inline
// forms would stand in the way.
#undef _FORTIFY_SOURCE

#include "db/FileGuard.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The guard stands between the process and the C library: this file defines
// open, openat, their 64-bit and fortified forms, creat and fopen, so that
// every caller in the process (Qt, a platform theme, GLib) reaches them
// before the C library's. They are exported from the executable by the link
// options of the core library. SQLite is given the kernel's openat directly
// through its own interface for replacing system calls, so its opens are
// never refused.

namespace {

struct Guarded {
    dev_t dev;
    ino_t ino;
    std::string name; // the database file's name in that folder
    int count;
};

std::mutex& guardMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: an open may come while the program ends.
std::vector<Guarded>& guarded() {
    static auto* list = new std::vector<Guarded>;
    return *list;
}

// How many guards there are; none, and an open costs a load more than the C library's.
std::atomic<int> guardCount{0};

int kernelOpenat(int dirfd, const char* path, int flags, mode_t mode) {
    return static_cast<int>(::syscall(SYS_openat, dirfd, path, flags, mode));
}

// The open of SQLite's table of system calls.
int sqliteOpen(const char* path, int flags, int mode) {
    return kernelOpenat(AT_FDCWD, path, flags, static_cast<mode_t>(mode));
}

void letSqliteAround() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall)
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&sqliteOpen));
    });
}

// Whether name is the database's name or one of SQLite's files beside it.
bool namesDatabaseFile(const char* name, const std::string& database) {
    const std::size_t length = database.size();
    if (std::strncmp(name, database.c_str(), length) != 0)
        return false;
    const char* rest = name + length;
    return *rest == '\0' || std::strcmp(rest, "-wal") == 0 || std::strcmp(rest, "-shm") == 0 ||
           std::strcmp(rest, "-journal") == 0;
}

bool refused(int dirfd, const char* path) {
    if (guardCount.load(std::memory_order_acquire) == 0 || path == nullptr)
        return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (*name == '\0')
        return false;
    const std::lock_guard<std::mutex> lock(guardMutex());
    for (const Guarded& entry : guarded()) {
        if (!namesDatabaseFile(name, entry.name))
            continue;
        // The folder the path names, whichever way it is written.
        const std::string folder = !slash          ? std::string(".")
                                   : slash == path ? std::string("/")
                                                   : std::string(path, slash);
        struct stat st {};
        if (::fstatat(dirfd, folder.c_str(), &st, 0) == 0 && st.st_dev == entry.dev && st.st_ino == entry.ino)
            return true;
    }
    return false;
}

bool needsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int guardedOpenat(int dirfd, const char* path, int flags, mode_t mode) {
    if (refused(dirfd, path)) {
        errno = EACCES;
        return -1;
    }
    return kernelOpenat(dirfd, path, flags, mode);
}

using FopenFunction = FILE* (*)(const char*, const char*);

FILE* guardedFopen(const char* path, const char* mode) {
    if (refused(AT_FDCWD, path)) {
        errno = EACCES;
        return nullptr;
    }
    // The C library's own, found once.
    static const auto next = reinterpret_cast<FopenFunction>(::dlsym(RTLD_NEXT, "fopen"));
    if (!next) {
        errno = ENOSYS;
        return nullptr;
    }
    return next(path, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return guardedOpenat(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return guardedOpenat(dirfd, path, flags, mode);
}

// What a build with _FORTIFY_SOURCE calls when it can't see the flags.
int __open_2(const char* path, int flags) {
    return guardedOpenat(AT_FDCWD, path, flags, 0);
}

int __openat_2(int dirfd, const char* path, int flags) {
    return guardedOpenat(dirfd, path, flags, 0);
}

int creat(const char* path, mode_t mode) {
    return guardedOpenat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

FILE* fopen(const char* path, const char* mode) {
    return guardedFopen(path, mode);
}

// The large-file names are the same functions on a 64-bit system, where the
// kernel opens every file as a large one.
static_assert(sizeof(long) == 8, "the guard's open is written for 64-bit systems");
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));
int __openat64_2(int dirfd, const char* path, int flags) __attribute__((alias("__openat_2")));
int creat64(const char* path, mode_t mode) __attribute__((alias("creat")));
FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));

} // extern "C"

FileGuard::FileGuard(const QString& databasePath) {
    const QFileInfo file(databasePath);
    struct stat folder {};
    if (::stat(QFile::encodeName(file.absolutePath()).constData(), &folder) != 0)
        return; // no folder, no file to guard: opening it fails anyway
    letSqliteAround();
    m_held = true;
    m_dev = folder.st_dev;
    m_ino = folder.st_ino;
    m_name = QFile::encodeName(file.fileName()).toStdString();
    const std::lock_guard<std::mutex> lock(guardMutex());
    std::vector<Guarded>& list = guarded();
    bool counted = false;
    for (Guarded& entry : list) {
        if (entry.dev == m_dev && entry.ino == m_ino && entry.name == m_name) {
            ++entry.count;
            counted = true;
        }
    }
    if (!counted)
        list.push_back({m_dev, m_ino, m_name, 1});
    guardCount.fetch_add(1, std::memory_order_release);
}

FileGuard::FileGuard(FileGuard&& other) noexcept
    : m_held(std::exchange(other.m_held, false)), m_dev(other.m_dev), m_ino(other.m_ino),
      m_name(std::move(other.m_name)) {}

FileGuard& FileGuard::operator=(FileGuard&& other) noexcept {
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
        m_dev = other.m_dev;
        m_ino = other.m_ino;
        m_name = std::move(other.m_name);
    }
    return *this;
}

FileGuard::~FileGuard() {
    release();
}

void FileGuard::release() {
    if (!std::exchange(m_held, false))
        return;
    const std::lock_guard<std::mutex> lock(guardMutex());
    std::vector<Guarded>& list = guarded();
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->dev == m_dev && entry->ino == m_ino && entry->name == m_name) {
            if (--entry->count == 0)
                list.erase(entry);
            guardCount.fetch_sub(1, std::memory_order_release);
            return;
        }
    }
}

bool FileGuard::isGuarded(const QString& path) {
    return refused(AT_FDCWD, QFile::encodeName(path).constData());
}
