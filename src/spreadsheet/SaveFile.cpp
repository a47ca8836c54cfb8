// Replacing a workbook file whole, and clearing away what an interrupted save left beside it.

#include "Package.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet {

namespace {

// ".<name>.~folivant-save-<16 hex digits>": a hidden file beside the workbook, named after it and
// marked as this program's, a name no person gives a file.
QString temporaryPrefix(const QFileInfo& target) {
    return QLatin1Char('.') + target.fileName() + QStringLiteral(".~folivant-save-");
}
constexpr int temporaryDigits = 16;

// The names an interrupted save of the workbook may have left: the one above, and the shape of
// earlier versions, ".<name>.save-<8 hex digits>". Nothing else: a name such as "<name>.backup"
// may be a person's, whatever the file holds.
QRegularExpression leftoverNames(const QFileInfo& target) {
    const QString name = QRegularExpression::escape(target.fileName());
    return QRegularExpression(QStringLiteral("^\\.%1\\.(~folivant-save-[0-9a-f]{%2}|save-[0-9a-f]{8})$")
                                  .arg(name)
                                  .arg(temporaryDigits));
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

int removeSaveLeftovers(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo target(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    const QDir dir = target.absoluteDir();
    const QRegularExpression ours = leftoverNames(target);
    int removed = 0;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!ours.match(entry).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(dir.filePath(entry));
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // A save in progress holds the lock on its file.
        const bool remove = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                            ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (remove && ::unlink(file.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

namespace detail {

void replaceFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    removeSaveLeftovers(path);
    const QFileInfo target(path);
    const QString prefix = target.absoluteDir().filePath(temporaryPrefix(target));

    // A new file of our own, locked before anything is written to it. A cleaner that took it
    // between its creation and the lock has unlinked it: then it is made again.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            QFile::encodeName(prefix + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(),
                                                                temporaryDigits, 16, QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw saveError(path, reasonFolderNotWritable(systemError()));
        }
        struct stat st {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        throw saveError(path, reasonFolderNotWritable());

    auto fail = [&](const QString& reason) {
        ::unlink(temporary.constData());
        ::close(fd);
        return saveError(path, writeFailed(reason));
    };
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw fail(systemError());
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        throw fail(systemError());
    QFile::setPermissions(QFile::decodeName(temporary), permissions);
    if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw fail(systemError());
    ::close(fd);
}

} // namespace detail

} // namespace spreadsheet
