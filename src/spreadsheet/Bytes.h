#pragma once

#include <QtEndian>

// Little-endian numbers in the bytes of the old binary files read here: a
// legacy workbook (its compound file and its records) and the header of an
// old Access database.
namespace spreadsheet::detail {

inline quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
inline quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
inline quint64 u64(const char* p) {
    return qFromLittleEndian<quint64>(p);
}

} // namespace spreadsheet::detail
