#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The program itself run as a librarian runs it from a terminal: its exit
// code (-1 when it did not end by itself within a minute) and what it printed.
struct ProgramRun {
    int code = -1;
    QString out, err;
};

// Runs `binary` with the arguments, `input` given on its terminal, started in
// `folder` (the test's own when empty).
inline ProgramRun runProgram(const QString& binary, const QStringList& arguments,
                             const QByteArray& input = {}, const QString& folder = {}) {
    QProcess program;
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
    program.start(binary, arguments);
    program.write(input);
    program.closeWriteChannel();
    ProgramRun run;
    if (program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit)
        run.code = program.exitCode();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}
