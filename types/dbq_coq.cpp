/*
 * Loads a companion file in two passes over one stream: check_head tests the first bytes, then the
 * file is rewound and a DbqReader reads it again from the start as records. Group and entry
 * records go to the context, and the end record finishes the load. Once the reader exists, load no
 * longer closes the stream itself.
 */
#include "types/dbq_loader.h"

#include "base/product_identity.h"
#include "platform/os/disk_files.h"
#include "types/dbq_symbols.h"

#include <cstring>
#include <string>

namespace {

constexpr const char kCompanionExtension[] = ".coq";
// The bytes of the companion's header that are checked before it is read.
constexpr std::size_t kCoqHeadSize = 10;
constexpr std::size_t kCoqVersionByte = 8;

int check_head(std::FILE* file) {
    unsigned char head[kCoqHeadSize];
    if (std::fread(head, 1, kCoqHeadSize, file) != kCoqHeadSize)
        return kDbqShortHead;
    // The magic is compared from offset 3; bytes 1 and 2 are read but not tested.
    if (head[0] != kDbqHeader || std::memcmp(head + 3, kDbqMagic, sizeof kDbqMagic) != 0)
        return kDbqNoFile;
    if (head[kCoqVersionByte] > kDbqMaxVersion)
        return kDbqTooNew;
    return 0;
}

// Reads the records from the start of the file; the end record closes the reader through
// dbq_close, every other outcome leaves it open.
int read_records(DbqReader* reader, VTL_DB_WD* context, bool& closed) {
    for (;;) {
        if (const int result = dbq_read_record(reader); result != 0)
            return result;
        int result = 0;
        switch (dbq_record_type(reader)) {
        case kDbqEnd:
            // Set before the outcome is known, because dbq_close frees the reader even when its
            // count or offset check fails; load would otherwise free it a second time.
            closed = true;
            return dbq_close(reader);
        case kDbqGroup:
            result = dbq_read_group(reader, context);
            break;
        case kDbqEntry:
            result = dbq_read_entry(reader, context);
            break;
        default:
            // result is still 0 here, so a record of another type is skipped and the loop goes on.
            break;
        }
        if (result != 0)
            return result;
    }
}

int load(ISession* session, VTL_DB_WD* context, const std::string& path) {
    std::FILE* file = platform::os::OpenFile(path.c_str(), "rb");
    if (file == nullptr)
        return kDbqOpenFailed;
    int result = check_head(file);
    // check_head has moved the position by ten bytes, but the records are counted from offset 0.
    if (result == 0 && std::fseek(file, 0, SEEK_SET) != 0)
        result = kDbqShortHead;
    if (result != 0) {
        std::fclose(file);
        return result;
    }
    DbqReader* reader = dbq_reader_new(file, session);
    if (reader == nullptr) {
        std::fclose(file);
        return kDbqNoMemory;
    }
    bool closed = false;
    result = read_records(reader, context, closed);
    if (!closed)
        dbq_reader_free(reader);
    return result;
}

} // namespace

int dbq_load_coq(ISession* session, VTL_DB_WD* context, const char* name) {
    const std::string path = dbq_with_extension(name, kCompanionExtension);
    const int result = load(session, context, path);
    // The code is returned in either case; op2db ignores it, so a missing companion shows up only
    // in this debug line.
    if (result != 0 && CProductIdentity::GetInstance()->GetDebugMask() == 1)
        dbq_errortext(session, result, path.c_str());
    return result;
}
