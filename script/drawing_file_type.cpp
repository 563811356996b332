#include "script/drawing_file_type.h"

#include "base/path_text.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr unsigned kByExtension = 1;
constexpr unsigned kByHeader = 2;
// The bytes of the file's start that the header rows are compared with.
constexpr std::size_t kHeaderSize = 16;

struct FileTypeRow {
    unsigned flags;
    const char* code;
    std::size_t length; // of text compared
    const char* text;
};

// The drawing files by their extension, then the releases of the drawing format by the version
// mark their files start with.
constexpr FileTypeRow kRows[] = {
    {kByExtension | kByHeader, "KRTX", 3, "dwg"},
    {kByHeader, "AC12", 6, "AC1012"},
    {kByHeader, "AC14", 6, "AC1014"},
    {kByHeader, "AC15", 6, "AC1015"},
    {kByHeader, "AC18", 6, "AC1018"},
    {kByHeader, "AC21", 6, "AC1021"},
};

// The file's first bytes; false when it cannot be read or holds fewer.
bool read_header(const char* path, char (&header)[kHeaderSize]) {
    std::FILE* file = platform::os::OpenFile(platform::os::NativePath(path).c_str(), "rb");
    if (file == nullptr)
        return false;
    const std::size_t read = std::fread(header, 1, kHeaderSize, file);
    std::fclose(file);
    return read == kHeaderSize;
}

} // namespace

std::string getFileType(const char* path) {
    std::string code = "0000";
    if (path == nullptr || *path == '\0')
        return code;
    const char* extension = file_ext(path);
    if (*extension == '\0')
        return code;
    bool byHeader = true;
    for (const FileTypeRow& row : kRows) {
        if ((row.flags & kByExtension) && strncasecmp(extension, row.text, row.length) == 0) {
            code = row.code;
            byHeader = (row.flags & kByHeader) != 0;
            break;
        }
    }
    char header[kHeaderSize];
    if (!byHeader || !read_header(path, header))
        return code;
    for (const FileTypeRow& row : kRows) {
        if ((row.flags & kByHeader) && std::memcmp(header, row.text, row.length) == 0)
            return row.code;
    }
    return code;
}
