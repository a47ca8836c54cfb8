// The .xls reader (an OLE compound file holding BIFF5/8 records, or a bare BIFF2-4 stream): any
// file must be read or refused with a message, within the limits.

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readOrRefuse(data, size, "input.xls");
    return 0;
}
