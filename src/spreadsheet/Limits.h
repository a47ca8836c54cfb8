#pragma once

#include <QtGlobal>

#include <cstddef>

namespace spreadsheet::detail {

// Bounds far beyond any workbook this program reads or writes (a catalogue of a few hundred
// thousand rows), which a damaged or crafted file must not pass: reading and exporting take
// bounded time and memory. A workbook beyond one is refused as damaged.
namespace limits {
constexpr qint64 fileBytes = 256ll << 20;      // the workbook file
constexpr quint64 partBytes = 128ull << 20;    // one part of a package, as inflated
constexpr size_t documentBytes = 384ull << 20; // the parsed form of one part
constexpr int depth = 256;                     // nesting of XML elements
constexpr qint64 parts = 65536;                // entries of a package
constexpr int sheets = 4096;                   // tabs of a workbook
constexpr int relationships = 65536;           // relationships of one part
constexpr int cells = 4000000;                 // non-empty cells of the active sheet
constexpr int sharedStrings = 4000000;         // shared strings (.xlsx) or SST items (.xls)
constexpr int cellFormats = 65536;             // cell formats (cellXfs, XF records)
constexpr int numberFormats = 8192;            // number formats defined in the file
constexpr int columnRanges = 16384;            // <col> elements of a sheet
} // namespace limits

// Thrown where a workbook passes one of the limits; the reading or export that caught it reports
// the file as damaged.
struct LimitExceeded {};

} // namespace spreadsheet::detail
