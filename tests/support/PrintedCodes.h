#pragma once

// What a scanner reads off a printed PDF: each page rendered at 300 dpi by
// pdftoppm, every barcode on it decoded by zbarimg. Also the page count and
// the text of the pages (pdftotext), as a person reads them or a search in
// the PDF finds them: taken as it comes, never normalised.
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace PrintedCodes {

inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted())
        qFatal("%s is missing (scripts/install-deps.sh installs it)", qPrintable(program));
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Read {
    int pages = 0;
    QList<QStringList> codes; // per page, in the order zbarimg found them
    QStringList all() const {
        QStringList list;
        for (const QStringList& page : codes)
            list << page;
        return list;
    }
};

inline Read read(const QString& pdf) {
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    Read result;
    const QStringList pages =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    result.pages = int(pages.size());
    for (const QString& page : pages) {
        const QString out =
            run(QStringLiteral("zbarimg"),
                {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                 QStringLiteral("-Scode128.enable"), dir.filePath(page)});
        QStringList codes = out.split(QLatin1Char('\n'));
        if (!codes.isEmpty() && codes.last().isEmpty())
            codes.removeLast();
        result.codes << codes;
    }
    return result;
}

inline QString text(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

// The text of each page, laid out as on the paper (-layout): a page's lines
// as they stand, columns side by side.
inline QStringList pages(const QString& pdf) {
    int exitCode = 0;
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &exitCode)
            .split(QLatin1Char('\f'));
    if (exitCode != 0)
        return {};
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace PrintedCodes
