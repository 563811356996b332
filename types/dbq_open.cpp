/*
 * Finds a procedure file by name, accepts it by its header record and, at the end, compares it
 * with the totals stored in its last record. dbq_open leaves the header as the current record, so
 * the caller's next dbq_read_record gives the one after it. The reader owns the file from then on.
 * dbq_close must follow the last record read, because it takes the totals from that record.
 */
#include "types/dbq_loader.h"

#include "base/file_search.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "script/vtl_db_wd.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr const char kProcedureExtension[] = ".dbq";
constexpr std::string_view kZolbProducer = "ZOLB-Ablage";
// moduleFlags bits that loading keeps.
constexpr std::uint32_t kKeptModuleFlags = 0xFF8C;
constexpr std::uint32_t kModuleLoaded = 0x10;
constexpr std::uint32_t kModuleFromZolb = 0x2;
constexpr int kPathSize = 4096;

// Checks the header record and reads its version and producer text: 0, -4, -7, -5, -8 or -6.
int read_header(DbqReader* reader, VTL_DB_WD& context) {
    if (int result = dbq_read_head(reader); result != 0)
        return result;
    // The eight head bytes already hold the type and the five magic bytes, so a foreign file is
    // refused here before its length field decides how much more is read.
    if (reader->record[0] != kDbqHeader ||
        std::memcmp(reader->record + 3, kDbqMagic, sizeof kDbqMagic) != 0)
        return kDbqNoFile;
    if (int result = dbq_read_body(reader); result != 0)
        return result;
    // dbq_read_body leaves the position at 3; moving it to 8 steps over the magic to the version
    // byte.
    reader->position = 3 + static_cast<int>(sizeof kDbqMagic);
    unsigned version = 0;
    unsigned skipped = 0;
    if (dbq_get_u8(reader, version) != 0)
        return kDbqShortBody;
    if (version > kDbqMaxVersion)
        return kDbqTooNew;
    context.moduleFlags |= kModuleLoaded;
    std::string producer;
    if (dbq_get_u8(reader, skipped) != 0 || dbq_get_counted(reader, producer) != 0)
        return kDbqShortBody;
    if (producer.compare(0, kZolbProducer.size(), kZolbProducer) == 0)
        context.moduleFlags |= kModuleFromZolb;
    return 0;
}

} // namespace

std::string dbq_with_extension(const char* name, const char* extension) {
    std::string path = name != nullptr ? name : "";
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last slash: with ".dbq", "a.b/c" becomes "a.b/c.dbq" and
    // "a/c.coq" becomes "a/c.dbq".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + extension;
}

std::string dbq_findfile(const char* name) {
    if (name == nullptr || empty(name))
        return {};
    std::vector<char> trimmed(std::strlen(name) + 1);
    trim(trimmed.data(), name);
    const std::string wanted = dbq_with_extension(trimmed.data(), kProcedureExtension);
    std::vector<char> found(kPathSize);
    if (f_search(found.data(), wanted.c_str(), nullptr, nullptr, kPathSize) == nullptr)
        return {};
    return found.data();
}

DbqReader* dbq_open(VTL_DB_WD* context, const char* name, int* code) {
    *code = kDbqInternal;
    if (context == nullptr) {
        dbq_errortext(nullptr, *code, name);
        return nullptr;
    }
    ISession* session = context->getCU();
    // Clears 0x73 in the low byte, which includes kModuleLoaded and kModuleFromZolb, so neither
    // bit survives from an earlier load; read_header sets them anew.
    context->moduleFlags &= kKeptModuleFlags;
    // The error lines report the error number of this file's own operations.
    errno = 0;
    const std::string path = dbq_findfile(name);
    if (path.empty()) {
        *code = kDbqNoFile;
        dbq_errortext(session, *code, name);
        return nullptr;
    }
    std::FILE* file = platform::os::OpenFile(path.c_str(), "rb");
    if (file == nullptr) {
        context->setModuleName(path.c_str());
        *code = kDbqOpenFailed;
        dbq_errortext(session, *code, path.c_str());
        return nullptr;
    }
    DbqReader* reader = dbq_reader_new(file, session);
    if (reader == nullptr) {
        std::fclose(file);
        *code = kDbqNoMemory;
        dbq_errortext(session, *code, path.c_str());
        return nullptr;
    }
    *code = read_header(reader, *context);
    if (*code != 0) {
        dbq_reader_free(reader);
        dbq_errortext(session, *code, path.c_str());
        return nullptr;
    }
    context->setModuleName(path.c_str());
    return reader;
}

int dbq_close(DbqReader* reader) {
    if (reader == nullptr)
        return 0;
    int result = 0;
    // The file stands just behind the last record read, so the stored offset must equal the length
    // of everything up to and including that record.
    const long position = std::ftell(reader->file);
    reader->position = 3;
    unsigned count = 0;
    std::uint32_t offset = 0;
    // recordsRead counts the header and this record too, so the stored count must include both. If
    // the last read failed, recordLength is 0, the field read fails and the answer is
    // kDbqBadCount.
    if (dbq_get_u16(reader, count) != 0 || static_cast<int>(count) != reader->recordsRead)
        result = kDbqBadCount;
    else if (dbq_get_u32(reader, offset) != 0 || static_cast<long>(offset) != position)
        result = kDbqBadOffset;
    dbq_reader_free(reader);
    return result;
}
