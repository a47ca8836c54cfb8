/*
 * Reads the three tables of an old Jet 4 database through mdbtools, after checking the file
 * itself. read checks that the file exists and can be read, then checks the header page and that
 * the file holds whole pages. It then asks mdb-ver for the version and mdb-schema for the tables,
 * and checks each table in specs() against that schema. Only then does mdb-export export the
 * tables in order. Reader holds the path and output limits shared by those runs and converts each
 * exported field to the value its Kind calls for.
 */
#include "migration/OldDatabase.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "migration/MdbOutput.h"
#include "migration/MdbTools.h"
#include "migration/MigrationError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace OldDatabase {

namespace {

using namespace MdbOutput;

// read takes this many bytes as the header page, and the file size must be a whole multiple of it.
constexpr qint64 pageSize = 4096; // Jet 4
// Every date column is exported with this form: the default would print a
// two-digit year. -D is given the same form for columns formatted as a
// short date (mdbtools 1.0 ignores it, but a later one may not).
const char* const exportedDateTime = "%Y-%m-%d %H:%M:%S";

// Decides both how a field's printed type is checked (accepts) and how its exported text is
// converted (Reader::value).
enum class Kind { Integer, Text, Date, Price };

struct FieldSpec {
    const char* name;
    Kind kind;
};

struct TableSpec {
    const char* name;
    std::vector<FieldSpec> fields;
};

// The tables and fields the import needs, with fields in the order of the new schema's columns.
// read relies on indices 0, 1 and 2 being the catalogue, the readers and the loans.
const std::array<TableSpec, 3>& specs() {
    static const std::array<TableSpec, 3> tables = {{
        {"图书目录",
         {{"ID", Kind::Integer},
          {"序号", Kind::Integer},
          {"条形码", Kind::Text},
          {"书名", Kind::Text},
          {"金额", Kind::Price},
          {"所有者", Kind::Text},
          {"录入日期", Kind::Date},
          {"出借时间", Kind::Date},
          {"阅览证", Kind::Text},
          {"入库时间", Kind::Date}}},
        {"用户数据",
         {{"ID", Kind::Integer},
          {"序号", Kind::Integer},
          {"阅览证", Kind::Text},
          {"姓名", Kind::Text},
          {"性别", Kind::Text},
          {"联系电话", Kind::Text},
          {"地址", Kind::Text}}},
        {"借阅记录",
         {{"ID", Kind::Integer},
          {"阅览证", Kind::Text},
          {"书藉ID", Kind::Integer},
          {"条形码", Kind::Text},
          {"出借时间", Kind::Date},
          {"入库时间", Kind::Date}}},
    }};
    return tables;
}

// Type names are compared exactly as mdb-schema prints them, once parseSchema has dropped NOT
// NULL.
bool isWholeNumberType(const QString& type) {
    return type == QStringLiteral("Long Integer") || type == QStringLiteral("Integer") ||
           type == QStringLiteral("Byte");
}
// A prefix match, so a type with a length suffix such as "Text (50)" still counts as text.
bool isTextType(const QString& type) {
    return type.startsWith(QStringLiteral("Text")) || type.startsWith(QStringLiteral("Memo"));
}
bool isFractionType(const QString& type) {
    return type == QStringLiteral("Currency") || type == QStringLiteral("Double") ||
           type == QStringLiteral("Single");
}

// Price accepts any text, fraction or whole-number type, because 金额 may be held in any of them;
// each other kind accepts only its own family of types.
bool accepts(Kind kind, const QString& type) {
    switch (kind) {
    case Kind::Integer:
        return isWholeNumberType(type);
    case Kind::Text:
        return isTextType(type);
    case Kind::Date:
        return type == QStringLiteral("DateTime");
    case Kind::Price:
        return isTextType(type) || isFractionType(type) || isWholeNumberType(type);
    }
    return false;
}

QString expected(Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return Messages::mdbExpectsWholeNumber();
    case Kind::Text:
        return Messages::mdbExpectsText();
    case Kind::Date:
        return Messages::mdbExpectsDate();
    case Kind::Price:
        return Messages::mdbExpectsTextOrNumber();
    }
    return {};
}

// Jet 3 needs no version byte in its message; Ace and unknown formats name the byte read from the
// header.
QString describeHeader(const Header& header) {
    switch (header.format) {
    case Header::Format::Jet3:
        return Messages::mdbFormatJet3();
    case Header::Format::Ace:
        return Messages::mdbFormatAce(header.versionByte);
    default:
        return Messages::mdbFormatUnknown(header.versionByte);
    }
}

class Reader {
public:
    // The output cap grows with the file but never passes 2 GiB: a 10 MiB file may make a tool
    // write 64 + 40 = 104 MiB. The time limit stays at the default.
    Reader(const QString& path, qint64 fileSize) : m_path(path) {
        // Text in the export takes at most about four times its room in the
        // file; a file that makes mdbtools write far more is damaged.
        m_limits.outputBytes = std::min<qint64>(64LL * 1024 * 1024 + 4 * fileSize, 2LL * 1024 * 1024 * 1024);
    }

    // parseSchema expects the bracketed CREATE TABLE and column lines that this "access" form
    // prints.
    Schema schema() const {
        const MdbTools::Output out =
            MdbTools::run(QStringLiteral("mdb-schema"), {m_path, QStringLiteral("access")}, m_path, m_limits);
        return parseSchema(QString::fromUtf8(out.standardOutput));
    }

    // Checks the table's fields against the schema; returns the types by field name.
    QHash<QString, QString> check(const Schema& schema, const TableSpec& spec, QStringList& ignored) const {
        const QString table = QString::fromUtf8(spec.name);
        // A missing table or field, or a field whose type its Kind does not accept, stops the
        // import before anything is exported.
        if (!schema.contains(table))
            throw MigrationError(Messages::mdbTableMissing(m_path, table));
        QHash<QString, QString> types;
        for (const auto& [name, type] : schema.value(table))
            types.insert(name, type);
        for (const FieldSpec& field : spec.fields) {
            const QString name = QString::fromUtf8(field.name);
            if (!types.contains(name))
                throw MigrationError(Messages::mdbColumnMissing(m_path, table, name));
            if (!accepts(field.kind, types.value(name)))
                throw MigrationError(
                    Messages::mdbColumnType(m_path, table, name, types.value(name), expected(field.kind)));
        }
        // Columns with no FieldSpec are not an error; they are added to ignored as table.column
        // for the caller to report.
        for (const auto& [name, type] : schema.value(table)) {
            // Compared through a copy: a lambda may not capture a structured binding before C++20's
            // compilers all allow it (Clang 14 refuses).
            const QString column = name;
            const bool known = std::any_of(spec.fields.begin(), spec.fields.end(), [&](const FieldSpec& f) {
                return QString::fromUtf8(f.name) == column;
            });
            if (!known)
                ignored << table + QLatin1Char('.') + name;
        }
        return types;
    }

    // Exports the whole table as CSV and finds each expected field's position in the header record
    // by name. Every data record is then converted in the order of the spec's fields.
    Table read(const TableSpec& spec, const QHash<QString, QString>& types) const {
        const QString table = QString::fromUtf8(spec.name);
        const QString format = QString::fromLatin1(exportedDateTime);
        const MdbTools::Output out = MdbTools::run(
            QStringLiteral("mdb-export"),
            {QStringLiteral("-T"), format, QStringLiteral("-D"), format, m_path, table}, m_path, m_limits);
        const QString text = QString::fromUtf8(out.standardOutput);
        CsvRecords records(text);
        QList<Field> fields;
        // The first record is the header of column names; without it, the export produced nothing
        // usable.
        if (!records.next(fields))
            throw MigrationError(Messages::mdbTableNotExported(m_path, table));
        QHash<QString, int> position;
        // If a name appears twice in the header, the later position wins, since insert replaces.
        for (int i = 0; i < fields.size(); ++i)
            position.insert(fields.at(i).text, i);
        // Every data record must have this many fields; a different count means the CSV does not
        // line up with its header.
        const int width = int(fields.size());

        Table result;
        result.name = table;
        std::vector<int> from;
        QStringList columnTypes;
        for (const FieldSpec& field : spec.fields) {
            const QString name = QString::fromUtf8(field.name);
            columnTypes << types.value(name);
            if (!position.contains(name))
                throw MigrationError(Messages::mdbExportedColumnMissing(m_path, table, name));
            result.columns << name;
            // from[i] is the export position of spec.fields[i], so rows come out in spec order
            // whatever order the export uses.
            from.push_back(position.value(name));
        }
        // Counts records including the header, so line - 1 is the data row number used in
        // messages, starting at 1.
        qint64 line = 1;
        while (records.next(fields)) {
            ++line;
            if (fields.size() != width)
                throw MigrationError(Messages::mdbRowWidth(m_path, table, line - 1, fields.size(), width));
            QVariantList row;
            row.reserve(qsizetype(spec.fields.size()));
            for (size_t i = 0; i < spec.fields.size(); ++i)
                row << value(spec.fields[i], columnTypes[i], fields.at(from[i]), table, line - 1);
            result.rows << row;
        }
        return result;
    }

private:
    // Empty text is Null. Otherwise the field's Kind and schema type choose the conversion, and
    // text that doesn't convert throws, naming the table, the row, the field and the text's first
    // 40 characters.
    QVariant value(const FieldSpec& spec, const QString& type, const Field& field, const QString& table,
                   qint64 row) const {
        if (field.text.isEmpty())
            return QVariant(); // Null, or "" that mdbtools can't tell from Null
        // Declared to return QVariant only so it fits the return statements; it always throws.
        auto refuse = [&]() -> QVariant {
            throw MigrationError(Messages::mdbValueUnreadable(
                m_path, table, row, QString::fromUtf8(spec.name), field.text.left(40)));
        };
        // A whole-number price is checked as a number but kept as text: "12" gives "12", while
        // "1.0" is refused.
        if (spec.kind == Kind::Integer || (spec.kind == Kind::Price && isWholeNumberType(type))) {
            bool ok = false;
            const qint64 number = field.text.toLongLong(&ok);
            if (!ok)
                return refuse();
            return spec.kind == Kind::Integer ? QVariant(number) : QVariant(QString::number(number));
        }
        if (spec.kind == Kind::Date) {
            const QDate day = exportedDay(field.text);
            if (!day.isValid())
                return refuse();
            return Dates::toStored(day);
        }
        // Only a Currency price is trimmed; text and Double prices keep the export's text.
        if (spec.kind == Kind::Price && type == QStringLiteral("Currency"))
            return currencyText(field.text);
        return field.text;
    }

    QString m_path;
    MdbTools::Limits m_limits;
};

} // namespace

Contents read(const QString& given, Progress* progress) {
    const QFileInfo info(given);
    // Messages name the absolute path, whatever form the caller gave.
    const QString path = info.absoluteFilePath();
    if (!info.exists())
        throw MigrationError(Messages::mdbNotFound(path));
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw MigrationError(Messages::mdbCannotRead(path, file.errorString()));
    // Only the header page is read here; the tools open and read the file themselves.
    const QByteArray firstPage = file.read(pageSize);
    const qint64 size = file.size();
    file.close();

    const Header header = readHeader(firstPage);
    if (header.format == Header::Format::NotAccess)
        throw MigrationError(Messages::mdbNotAccess(path));
    if (header.format != Header::Format::Jet4)
        throw MigrationError(Messages::mdbWrongFormat(path, describeHeader(header)));
    // A file that is not a whole number of 4096-byte pages is taken as cut short: 10000 bytes
    // leaves 1808 over.
    if (size % pageSize != 0)
        throw MigrationError(Messages::mdbTruncated(path, size, pageSize));

    const Reader reader(path, size);
    Contents contents;
    try {
        // mdb-ver prints one short word, so its run gets a 4096-byte cap and 30 s.
        MdbTools::Limits small;
        small.outputBytes = 4096;
        small.milliseconds = 30000;
        const QString version =
            QString::fromUtf8(MdbTools::run(QStringLiteral("mdb-ver"), {path}, path, small).standardOutput)
                .trimmed();
        // The version word is compared after trimming, so the trailing line feed doesn't count;
        // any other word is refused even though the header said Jet 4.
        if (version != QStringLiteral("JET4"))
            throw MigrationError(Messages::mdbWrongVersion(path, version));
        const Schema schema = reader.schema();
        const auto& tables = specs();
        QList<QHash<QString, QString>> types;
        // All three tables are checked before any is exported, so a missing field fails at once
        // and ignoredColumns is complete before any reading starts.
        for (const TableSpec& spec : tables)
            types << reader.check(schema, spec, contents.ignoredColumns);
        // begin is given -1 before the row count is known, and end gets the number of rows read.
        const auto readTable = [&](int i) {
            if (progress)
                progress->begin(Messages::progressReading(QString::fromUtf8(tables[i].name)), -1);
            Table table = reader.read(tables[i], types[i]);
            if (progress)
                progress->end(table.rows.size());
            return table;
        };
        // Tables are read in the order of specs(): catalogue, readers, loans.
        contents.catalogue = readTable(0);
        contents.readers = readTable(1);
        contents.loans = readTable(2);
    } catch (const MigrationError& failure) {
        // With a zero key the error is passed on as it is. With a non-zero key the original
        // message is wrapped by mdbEncoded, for each failure from the version check onward.
        if (header.databaseKey == 0)
            throw;
        throw MigrationError(Messages::mdbEncoded(failure.message()));
    }
    return contents;
}

} // namespace OldDatabase
