#include "db/DatabaseLock.h"

#include "common/Messages.h"
#include "db/DatabaseFile.h"

#include <QFile>
#include <QObject>
#include <QSqlDriver>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Lives as a child of a connection's driver, which the connection deletes
// when it is removed; the lock goes with it.
class HeldLock : public QObject {
public:
    HeldLock(DatabaseLock lock, QObject* driver) : QObject(driver), m_lock(std::move(lock)) {}

private:
    DatabaseLock m_lock;
};

// Whether the open file is still the lock file of that path: a program that
// let go of the lock last may have removed it meanwhile.
bool isThere(int fd, const QByteArray& file) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(file.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

QString DatabaseLock::filePath(const QString& dataDir) {
    return DatabaseFile::path(dataDir) + QStringLiteral("-inuse");
}

DatabaseLock DatabaseLock::take(const QString& dataDir, Mode mode) {
    DatabaseLock lock;
    lock.m_file = QFile::encodeName(filePath(dataDir));
    if (mode == Mode::Shared)
        lock.m_guard = FileGuard(DatabaseFile::path(dataDir));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Read access is all a lock needs, so any user who may read the folder can take it.
        const int fd = ::open(lock.m_file.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            lock.m_error = QString::fromLocal8Bit(std::strerror(errno));
            return lock;
        }
        struct stat made {};
        if (::fstat(fd, &made) == 0 && made.st_uid == ::geteuid() && (made.st_mode & 0444) != 0444)
            ::fchmod(fd, 0644); // whatever the umask: the other users of the folder lock it too
        // A program letting go of a shared lock holds it exclusively for a moment (release()): a
        // program starting then tries a few times before it takes the lock for a restore's.
        int taken = -1;
        for (int tries = 0; tries < (mode == Mode::Shared ? 20 : 1); ++tries) {
            if (tries > 0)
                ::usleep(5000);
            do
                taken = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
            while (taken != 0 && errno == EINTR);
            if (taken == 0 || errno != EWOULDBLOCK)
                break;
        }
        if (taken != 0) {
            lock.m_outcome = errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
            lock.m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return lock;
        }
        if (isThere(fd, lock.m_file)) {
            lock.m_fd = fd;
            lock.m_outcome = Outcome::Held;
            return lock;
        }
        ::close(fd); // removed by the last holder meanwhile: a new one is made
    }
    lock.m_error = Messages::lockFileKeepsVanishing();
    return lock;
}

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept
    : m_guard(std::move(other.m_guard)), m_fd(std::exchange(other.m_fd, -1)), m_file(std::move(other.m_file)),
      m_outcome(other.m_outcome), m_error(std::move(other.m_error)) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
    if (this != &other) {
        release();
        m_guard = std::move(other.m_guard);
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
        m_outcome = other.m_outcome;
        m_error = std::move(other.m_error);
    }
    return *this;
}

DatabaseLock::~DatabaseLock() {
    release();
}

void DatabaseLock::release() {
    m_guard = FileGuard();
    if (m_fd < 0)
        return;
    // The last holder removes the file, so that it lies in the folder only while it is in use. A
    // program taking it meanwhile finds it gone and makes a new one (isThere).
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && isThere(m_fd, m_file))
        ::unlink(m_file.constData());
    ::close(m_fd);
    m_fd = -1;
}

void DatabaseLock::keepWith(const QSqlDatabase& db) {
    if ((m_fd >= 0 || m_guard.guards()) && db.driver())
        new HeldLock(std::move(*this), db.driver());
}
