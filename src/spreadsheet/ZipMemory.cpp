/*
 * Wraps a package held in memory as a libzip source, so an archive can be read from a QByteArray
 * and written back into a std::string without touching a file. handle() answers each libzip
 * command against the MemorySource's fields: reads move through input with position, and writes
 * build output with outputPosition. committed records whether libzip finished a write. open() ties
 * a source to this object, so the MemorySource must outlive the archive it returns.
 */
#include "ZipMemory.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet::detail {

zip_int64_t MemorySource::handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    case ZIP_SOURCE_OPEN:
        position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // At the end of the input n is 0, which libzip takes as end of data; with 100 bytes,
        // position 90 and length 64, ten bytes are copied.
        const auto n = std::min<zip_uint64_t>(length, static_cast<zip_uint64_t>(input.size() - position));
        std::memcpy(data, input.constData() + position, n);
        position += static_cast<qint64>(n);
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // Only the size is reported; the other stat fields stay as zip_stat_init left them.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(input.size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
        // The helper checks the offset against the input's size and sets error when it falls
        // outside, so position never leaves the buffer.
        const zip_int64_t to =
            zip_source_seek_compute_offset(static_cast<zip_uint64_t>(position),
                                           static_cast<zip_uint64_t>(input.size()), data, length, &error);
        if (to < 0)
            return -1;
        position = to;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return position;
    case ZIP_SOURCE_BEGIN_WRITE:
        output.clear();
        outputPosition = 0;
        committed = false;
        return 0;
    case ZIP_SOURCE_WRITE: {
        // A write past the end grows output; one after a seek back overwrites in place: at
        // outputPosition 10 with 5 bytes and 12 held, output becomes 15 bytes.
        const auto end = static_cast<size_t>(outputPosition) + length;
        if (end > output.size())
            output.resize(end);
        std::memcpy(output.data() + outputPosition, data, length);
        outputPosition = static_cast<qint64>(end);
        return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(outputPosition),
                                                              output.size(), data, length, &error);
        if (to < 0)
            return -1;
        outputPosition = to;
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return outputPosition;
    case ZIP_SOURCE_COMMIT_WRITE:
        committed = true;
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        output.clear();
        committed = false;
        return 0;
    case ZIP_SOURCE_REMOVE:
        // Every entry deleted: the new package is empty.
        output.clear();
        committed = true;
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // owned by the Package or by packageBytes()
    case ZIP_SOURCE_SUPPORTS:
        // libzip sends only the commands listed here; any other command reaching handle() fails
        // with ZIP_ER_OPNOTSUPP.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK,
            ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE,
            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_t* MemorySource::open(int flags, int& errorCode) {
    zip_error_t e;
    zip_error_init(&e);
    zip_t* archive = nullptr;
    if (zip_source_t* source = zip_source_function_create(callback, this, &e)) {
        archive = zip_open_from_source(source, flags, &e);
        // zip_open_from_source takes the source only when it succeeds, so on failure it is freed
        // here.
        if (!archive)
            zip_source_free(source);
    }
    // Set on success too, when it holds libzip's no-error code.
    errorCode = zip_error_code_zip(&e);
    zip_error_fini(&e);
    return archive;
}

} // namespace spreadsheet::detail
