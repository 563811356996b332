#include "platform/vtlzip/library/entry_name.h"

#include "platform/com/code_page.h"

#include <cstring>

namespace vtlzip {

std::string EntryNameOnDisk(zip_t* archive, zip_uint64_t index) {
    // libzip gives the name's bytes as stored, its strict reading (those bytes for a name marked
    // UTF-8 or of ASCII only, else the name read as code page 437) and its guess (the bytes also
    // when they read as UTF-8): which of them agree tells how the archive holds the name.
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (raw == nullptr || strict == nullptr || guessed == nullptr)
        return "";
    if (std::strcmp(raw, strict) == 0 || std::strcmp(raw, guessed) == 0)
        return raw;
    return platform::com::AnsiToUtf8(raw);
}

} // namespace vtlzip
