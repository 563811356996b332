// The archive library's outside texts: the argument texts of zip and unzip, and archives unpacked
// from memory into a fresh folder, either as the input's bytes or made from names and contents
// the input gives. Parsing never fails; unpacking never writes outside its folder.
#include "fuzz/fuzz_support.h"
#include "platform/vtlzip/library/zip_arguments.h"
#include "platform/vtlzip/library/zip_unpack.h"
#include "platform/vtlzip/vtlzip.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "out";
constexpr std::size_t kMostEntries = 64;

// An archive in memory holding the entries the text lists: name, NUL, contents, NUL, ...; a
// name beginning with "@" makes a link entry. Empty when libzip refuses it.
std::string MakeArchive(const std::string& text) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= text.size() && pieces.size() < 2 * kMostEntries;) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (memory == nullptr)
        return {};
    zip_source_keep(memory);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(memory);
        zip_source_free(memory);
        return {};
    }
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const bool link = pieces[i].starts_with("@");
        const std::string name = link ? pieces[i].substr(1) : pieces[i];
        zip_source_t* source =
            zip_source_buffer(archive, pieces[i + 1].data(), pieces[i + 1].size(), 0);
        if (source == nullptr)
            continue;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        if (link)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    std::string bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(memory) == 0) {
        char buffer[4096];
        for (zip_int64_t read; (read = zip_source_read(memory, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(read));
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return bytes;
}

// Unpacks into a fresh folder; nothing may appear beside it.
void Unpack(const std::string& bytes, bool overwrite) {
    fs::remove_all(kFolder);
    const int result = vtlzip::UnpackBuffer(bytes.data(), bytes.size(), kFolder, overwrite);
    if (result != vtlzip::kDone && result != vtlzip::kArchiveFailed &&
        result != vtlzip::kFileFailed && result != vtlzip::kUnsafeEntry)
        std::abort();
    if (result == vtlzip::kUnsafeEntry && fs::exists(kFolder) && !fs::is_empty(kFolder))
        std::abort();
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        if (entry.path().filename() != kFolder)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        vtlzip::ZipArguments arguments;
        if (vtlzip::ParseZipArguments(text.c_str(), arguments) == vtlzip::kDone &&
            (arguments.archive.empty() || arguments.files.empty() || arguments.level < 0 ||
             arguments.level > 9))
            std::abort();
        break;
    }
    case 1: {
        vtlzip::UnzipArguments arguments;
        if (vtlzip::ParseUnzipArguments(text.c_str(), arguments) == vtlzip::kDone &&
            (arguments.archive.empty() || arguments.folder.empty()))
            std::abort();
        break;
    }
    case 2:
        Unpack(text, data[0] % 2 == 0);
        break;
    default:
        Unpack(MakeArchive(text), data[0] % 2 == 0);
        break;
    }
    return 0;
}
