// The .xlsx reader: any package must be read or refused with a message, within the limits.

#include "FuzzInput.h"

FOLIVANT_ZIP_MUTATOR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readOrRefuse(data, size, "input.xlsx");
    return 0;
}
