// The safety net on a large database: the copy taken before a deleting
// action, the upgrade of a database of the first schema (copy beside it and
// the steps), and a restore. Prints one line per figure.
#include "BenchSupport.h"
#include "cli/CommandLine.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? atoi(argv[1]) : 5;

    QTemporaryDir dir;
    Bench::createFilled(dir.path(), Bench::Size());
    std::printf("database_mb=%.1f\n", double(QFileInfo(Database::filePath(dir.path())).size()) / 1e6);

    std::vector<double> taken;
    {
        QSqlDatabase db = Bench::openDatabase(dir.path());
        for (int i = 0; i < copies; ++i) {
            QElapsedTimer timer;
            timer.start();
            Backups::beforeDeleting(db, QStringLiteral("bench"));
            taken.push_back(Bench::elapsedMs(timer));
        }
        // Back to the first schema, as a database made before versions were recorded.
        Sql::run(db, QStringLiteral("DROP TABLE 数据库版本"));
        db.close();
    }
    Connection(QStringLiteral("bench")).release();
    Bench::print("backup_before_deleting", taken);

    QElapsedTimer timer;
    timer.start();
    QSqlDatabase db = Bench::openDatabase(dir.path());
    Bench::printOnce("open_with_upgrade", Bench::elapsedMs(timer));
    db.close();
    db = QSqlDatabase();
    Connection(QStringLiteral("bench")).release();

    QString answer = QStringLiteral("y\n");
    QString output;
    QTextStream in(&answer);
    QTextStream out(&output);
    timer.restart();
    const int status = CommandLine::restore(dir.path(), Backups::list(dir.path()).first(), in, out, out);
    Bench::printOnce("restore", Bench::elapsedMs(timer));
    return status;
}
