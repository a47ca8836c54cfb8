#pragma once

#include <QByteArray>

#include <string>

#include <zip.h>

namespace spreadsheet::detail {

// A zip source that reads a package from memory and takes the package libzip writes in memory
// too; the file is then replaced whole by replaceFile(), with a temporary file of our own.
struct MemorySource {
    QByteArray input;
    qint64 position = 0;
    std::string output;
    qint64 outputPosition = 0;
    bool committed = false;
    zip_error_t error;

    MemorySource() { zip_error_init(&error); }
    ~MemorySource() { zip_error_fini(&error); }
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<MemorySource*>(state)->handle(data, length, command);
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);

    // An archive over this source; nullptr with the libzip error code in errorCode otherwise.
    zip_t* open(int flags, int& errorCode);
};

} // namespace spreadsheet::detail
