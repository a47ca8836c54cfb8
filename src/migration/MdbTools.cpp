#include "migration/MdbTools.h"

#include "migration/MigrationError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace MdbTools {

namespace {

QProcessEnvironment environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Numbers with a decimal point whatever the user's locale; text as UTF-8
    // whatever MDBICONV the user may have set; no debugging switches.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    env.remove(QStringLiteral("MDBOPTS"));
    env.remove(QStringLiteral("MDB_JET3_CHARSET"));
    return env;
}

// The first lines of what a tool wrote to its error output, for a message.
QString firstLines(const QByteArray& text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
        if (lines.size() == 3)
            break;
    }
    return lines.join(QStringLiteral(" / "));
}

} // namespace

QString find(const QString& program) {
    return QStandardPaths::findExecutable(program);
}

Output run(const QString& program, const QStringList& arguments, const QString& file, const Limits& limits) {
    const QString name = QFileInfo(program).fileName();
    const QString path = program.contains(QLatin1Char('/')) ? program : find(program);
    if (path.isEmpty())
        throw MigrationError(
            QStringLiteral(
                "找不到 mdbtools 的程序 %1，无法读取 %2。请先安装 mdbtools（apt-get install mdbtools）。")
                .arg(name, file));
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(30000))
        throw MigrationError(
            QStringLiteral("无法启动 %1 读取 %2：%3").arg(name, file, process.errorString()));

    Output output;
    QElapsedTimer timer;
    timer.start();
    auto stop = [&](const QString& why) {
        process.kill();
        process.waitForFinished(5000);
        throw MigrationError(why);
    };
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output.standardOutput += process.readAllStandardOutput();
        output.standardError += process.readAllStandardError();
        if (output.standardOutput.size() > limits.outputBytes ||
            output.standardError.size() > limits.errorBytes)
            stop(QStringLiteral("%1 读取 %2 时输出超过 %3 MB，已停止：文件可能已损坏。")
                     .arg(name, file)
                     .arg(limits.outputBytes / (1024 * 1024)));
        if (timer.elapsed() > limits.milliseconds)
            stop(QStringLiteral("%1 读取 %2 超过 %3 秒仍未结束，已停止：文件可能已损坏。")
                     .arg(name, file)
                     .arg(limits.milliseconds / 1000));
    }
    output.standardOutput += process.readAllStandardOutput();
    output.standardError += process.readAllStandardError();
    if (output.standardOutput.size() > limits.outputBytes)
        throw MigrationError(QStringLiteral("%1 读取 %2 时输出超过 %3 MB：文件可能已损坏。")
                                 .arg(name, file)
                                 .arg(limits.outputBytes / (1024 * 1024)));
    if (process.exitStatus() != QProcess::NormalExit)
        throw MigrationError(QStringLiteral("%1 读取 %2 时异常终止：文件已损坏或不完整。").arg(name, file));
    if (process.exitCode() != 0) {
        const QString detail = firstLines(output.standardError);
        throw MigrationError(
            QStringLiteral("%1 无法读取 %2（退出码 %3）%4")
                .arg(name, file)
                .arg(process.exitCode())
                .arg(detail.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + detail));
    }
    return output;
}

} // namespace MdbTools
