#pragma once

#include <QString>
#include <QTextStream>

// folivant --print-cards FILE.pdf [--cards all|N-M]: the reader cards of every
// reader, or of the readers numbered N to M, written as a PDF without the
// window. Needs a QGuiApplication (fonts). 0 when the file was written; 1
// when the range is wrong, there is nothing to print or the file can't be
// written; 2 when the database can't be opened.
namespace CardCommand {

int printCards(const QString& dataDir, const QString& file, const QString& which, QTextStream& out,
               QTextStream& err);

} // namespace CardCommand
