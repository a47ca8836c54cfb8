#pragma once

#include <QtEndian>

// Little-endian numbers in the bytes of a legacy workbook (its compound file
// and its records).
namespace spreadsheet::detail {

inline quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
inline quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

} // namespace spreadsheet::detail
