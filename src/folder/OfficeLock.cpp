/*
 * Decides whether a spreadsheet program still has a workbook open by looking for the lock files
 * such programs leave beside it. isWorkbookOpen counts a "~$<name>" file at once. A
 * ".~lock.<name>#" file is parsed by ownerOf into a user and a host. That lock is dead only when
 * it names this user on this machine and heldOpen finds neither a record lock (fcntl F_GETLK) nor
 * an open descriptor under any readable /proc/<pid>/fd. No state is kept between calls: each check
 * reads the file system afresh.
 */
#include "folder/OfficeLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OfficeLock {

namespace {

// The user this program runs as.
QString thisUser() {
    // The account name of the effective uid; the USER variable is the fallback when the passwd
    // lookup finds no entry.
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// The host name as a lock file writes it, with or without its domain.
bool isThisMachine(const QString& host) {
    // An empty name on either side never matches, so a lock file with no host never counts as this
    // machine.
    const QString here = QSysInfo::machineHostName();
    // The part before the first dot, so a host written as "desk.lan" matches a machine named
    // "desk", and the other way round.
    const auto first = [](const QString& name) { return name.section(QLatin1Char('.'), 0, 0); };
    return !host.isEmpty() && !here.isEmpty() &&
           (host.compare(here, Qt::CaseInsensitive) == 0 ||
            first(host).compare(first(here), Qt::CaseInsensitive) == 0);
}

// Whether a process holds a record lock on the file (whoever it runs as).
bool locked(const QByteArray& file) {
    // The descriptor exists only to ask F_GETLK; a file that cannot be opened counts as unlocked.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Zero-initialised, so l_start and l_len are 0: a length of zero covers the whole file to its
    // end.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK leaves l_type as F_UNLCK when no lock would block a write lock. Locks held by this
    // process itself are not reported.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Whether one of the processes whose open files we may see has the file open.
bool openInAProcess(const struct stat& target) {
    DIR* proc = ::opendir("/proc");
    // Without /proc nothing can be seen, so the file counts as not open.
    if (!proc)
        return false;
    const QByteArray self = QByteArray::number(::getpid());
    bool found = false;
    while (const dirent* process = ::readdir(proc)) {
        const QByteArray pid(process->d_name);
        // Skips the entries that are not process ids (names not starting with 1 to 9, such as
        // "self") and this process, whose own descriptors would otherwise match.
        if (pid.isEmpty() || pid == self || pid.front() < '1' || pid.front() > '9')
            continue;
        const QByteArray fds = "/proc/" + pid + "/fd";
        DIR* open = ::opendir(fds.constData());
        if (!open) // gone, or another user's
            continue;
        while (const dirent* fd = ::readdir(open)) {
            struct stat file {};
            const QByteArray link = fds + '/' + fd->d_name;
            // stat follows the fd link to the file itself. Equal device and inode mean the same
            // file even under another path or a hard link. Names starting with '.' are "." and
            // "..".
            if (fd->d_name[0] != '.' && ::stat(link.constData(), &file) == 0 &&
                file.st_dev == target.st_dev && file.st_ino == target.st_ino) {
                found = true;
                break;
            }
        }
        ::closedir(open);
        if (found)
            break;
    }
    ::closedir(proc);
    return found;
}

} // namespace

// Splits at unescaped commas and semicolons, and the first semicolon ends the record. For
// "A,a,h,t,p;" the fields are A, a, h, t, p and the owner is {a, h}. A last field not closed by a
// separator is dropped: "x,y,z" gives only x and y, so the owner is empty.
Owner ownerOf(const QByteArray& lockFileContent) {
    // "office user,system user,host,time,profile;" with \ before , ; and \ inside a field.
    QStringList fields;
    QString field;
    bool escaped = false;
    for (const QChar c : QString::fromUtf8(lockFileContent)) {
        if (escaped) {
            field += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u',' || c == u';') {
            fields << field;
            field.clear();
            if (c == u';')
                break;
        } else {
            field += c;
        }
    }
    if (fields.size() < 3)
        return {};
    return {fields.at(1), fields.at(2)};
}

bool heldOpen(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat target {};
    // A path that cannot be stat'ed counts as not held. The device and inode found here are what
    // the /proc walk compares.
    if (::stat(file.constData(), &target) != 0)
        return false;
    // The single fcntl probe runs first; the /proc walk runs only when no lock is found.
    return locked(file) || openInAProcess(target);
}

bool isWorkbookOpen(const QString& path) {
    const QFileInfo workbook(path);
    const QDir dir = workbook.absoluteDir();
    // Checked first and counted without reading: such a file names no machine.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("~$") + workbook.fileName())))
        return true;
    QFile lock(dir.filePath(QStringLiteral(".~lock.") + workbook.fileName() + QLatin1Char('#')));
    if (!lock.exists())
        return false;
    // A lock file that exists but cannot be read counts as open, the cautious answer.
    if (!lock.open(QIODevice::ReadOnly))
        return true;
    const Owner owner = ownerOf(lock.read(4096));
    const bool dead =
        owner.user == thisUser() && !owner.user.isEmpty() && isThisMachine(owner.host) && !heldOpen(path);
    return !dead;
}

} // namespace OfficeLock
