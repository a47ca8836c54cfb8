#pragma once

// What a legacy workbook says before its cells: the workbook globals (or a BIFF2-4 worksheet
// file's header): its version, text encoding, date system, sheets, shared strings and the number
// formats of its cell formats.

#include "BiffRecords.h"
#include "Formats.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
#include <vector>

namespace spreadsheet::detail::biff {

struct BoundSheet {
    quint32 offset = 0;
    QString name;
};

// What the workbook globals (or a BIFF2-4 worksheet file's header) say.
struct Globals {
    int biff = 8;
    bool encrypted = false;
    bool date1904 = false;
    int activeTab = 0;
    std::optional<QStringDecoder> codec; // for 8-bit strings before BIFF8
    QStringList sst;
    QHash<int, QString> formats; // by id (BIFF5/8) or by order (BIFF2-4)
    CellStyleFormats xfs;
    std::vector<BoundSheet> sheets;
    int formatOrder = 0; // FORMAT records read, which name their formats by order before BIFF5

    QString text8(const char* p, qsizetype n) {
        if (codec && codec->isValid())
            return codec->decode(QByteArrayView(p, n));
        return QString::fromLatin1(p, n);
    }
    // Adds the kind of an XF record's number format, named by id (BIFF5/8) or by order.
    void addXf(int formatId);
};

// Reads the workbook globals of a BIFF5/8 workbook stream, up to their EOF record. Throws
// std::runtime_error for a stream that is no such workbook, LimitExceeded past the limits.
void readGlobals(Globals& g, const QByteArray& stream);
// Reads a record of a worksheet that does the globals' job (a BIFF2-4 worksheet file has no
// globals): a format, a cell format, the code page or the date system. False for any other.
bool readWorksheetGlobal(Globals& g, const Record& r);

} // namespace spreadsheet::detail::biff
