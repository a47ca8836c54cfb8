/*
 * Runs the mdbtools programs as child processes with a fixed environment and turns each way a run
 * can fail into a MigrationError. run finds the program and starts it with no input. While the
 * program runs, it polls both output channels every 50 ms against the byte and time limits. It
 * looks at the exit status and code only after the process has ended. The helpers supply the
 * environment and a short excerpt of the error output for messages.
 */
#include "migration/MdbTools.h"

#include "common/Messages.h"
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
    // These variables are removed rather than set, so the tools run as if the user had never set
    // them.
    env.remove(QStringLiteral("MDB_JET3_CHARSET"));
    return env;
}

// The first lines of what a tool wrote to its error output, for a message.
QString firstLines(const QByteArray& text) {
    // Blank lines are skipped and at most three lines are kept, joined with " / ", so a long error
    // output still gives a one-line detail.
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
    // A name containing a slash is used as a path as it stands; a bare name is looked up on PATH,
    // and an empty result means the tool is not installed.
    const QString path = program.contains(QLatin1Char('/')) ? program : find(program);
    if (path.isEmpty())
        throw MigrationError(Messages::mdbToolMissing(name, file));
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment());
    // Input comes from the null device, so a tool that reads standard input sees end of file at
    // once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Starting gets its own 30 s; limits.milliseconds only starts counting once the process is
    // running.
    if (!process.waitForStarted(30000))
        throw MigrationError(Messages::mdbToolNotStarted(name, file, process.errorString()));

    Output output;
    QElapsedTimer timer;
    timer.start();
    // Kills the process and waits up to 5 s for it before throwing, so the child is killed before
    // the error leaves run.
    auto stop = [&](const QString& why) {
        process.kill();
        process.waitForFinished(5000);
        throw MigrationError(why);
    };
    // Output is read while it arrives, so a tool that writes without end is stopped once a cap is
    // passed instead of filling memory; the time limit is checked on each 50 ms round.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output.standardOutput += process.readAllStandardOutput();
        output.standardError += process.readAllStandardError();
        if (output.standardOutput.size() > limits.outputBytes ||
            output.standardError.size() > limits.errorBytes)
            stop(Messages::mdbToolOutputStopped(name, file, limits.outputBytes / (1024 * 1024)));
        if (timer.elapsed() > limits.milliseconds)
            stop(Messages::mdbToolTimedOut(name, file, limits.milliseconds / 1000));
    }
    // Collects what the tool wrote between the last read and its end.
    output.standardOutput += process.readAllStandardOutput();
    output.standardError += process.readAllStandardError();
    // Output collected after the loop can still pass the cap; at this point only standard output
    // is held to it.
    if (output.standardOutput.size() > limits.outputBytes)
        throw MigrationError(Messages::mdbToolOutputTooLong(name, file, limits.outputBytes / (1024 * 1024)));
    // A crash is reported before the exit code, because the exit code means nothing after an
    // abnormal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        throw MigrationError(Messages::mdbToolCrashed(name, file));
    if (process.exitCode() != 0) {
        const QString detail = firstLines(output.standardError);
        throw MigrationError(Messages::mdbToolFailed(name, file, process.exitCode(), detail));
    }
    return output;
}

} // namespace MdbTools
