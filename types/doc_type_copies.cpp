// The copies of a record's document files to and from an export directory laid out as
// <directory>\<document type>\<file number>\<file name>.<extension>.
#include "types/doc_type_definitions.h"

#include "base/calls_answer.h"
#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/path_text.h"
#include "base/text_scan.h"
#include "platform/os/path_case.h"
#include "script/format_letters.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

using types::blank;
using types::Trimmed;

namespace {

constexpr int kRefused = 4718;
// The copies' results besides a copy's own.
constexpr int kInvalid = -1;
constexpr int kNoDirectory = 1;
constexpr int kNoFileName = 2;

// Whether each text is a single path component; the first that is not is logged. Record data
// holding "..", "/" or "\" would otherwise place a copy outside its directory.
bool plain_names(VTL_DB_WD* context, const char* fileType,
                 std::initializer_list<const std::string*> texts) {
    for (const std::string* text : texts) {
        if (types::single_path_component(*text))
            continue;
        errplog(kRefused,
                "(%s)DocType:\"%s\", document file not copied: \"%s\" is no plain file name",
                types::folder_name(context), fileType, text->c_str());
        return false;
    }
    return true;
}

// The directory of a document type below the export directory, ended by a backslash.
std::string type_directory(const char* directory, const std::string& fileType) {
    std::string base = directory;
    fmt_apply(base, "t|+");
    base += fileType;
    fmt_apply(base, "|+");
    return base;
}

// <base><n>\<name>.<extension>, with backslashes.
std::string numbered_file(const std::string& base, int n, const std::string& name,
                          const std::string& extension) {
    std::string path = base + std::to_string(n) + "\\" + name + "." + extension;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The copy of one document file: 0, or the copy's failure, logged with both names.
int copy_file(VTL_DB_WD* context, const char* fileType, const std::string& source,
              const std::string& target) {
    // A folder that cannot be made fails the copy, which answers for it.
    (void)f_mkpath(target.c_str());
    const int copied = f_copy(source.c_str(), target.c_str());
    if (copied != 0)
        errplog(kRefused, "(%s)DocType:\"%s\", document file \"%s\" not copied to \"%s\" (%d)",
                types::folder_name(context), fileType, source.c_str(), target.c_str(), copied);
    return copied;
}

} // namespace

int CDTY_VTL::CopyDocFilesToDir(VTL_DB_WD* context, const char* fileType, const char* directory) {
    if (as_vtl_db_wd(context) == nullptr || empty(fileType))
        return kInvalid;
    if (empty(directory))
        return kNoDirectory;
    const std::optional<std::string> name = GetFileNameField(context);
    if (blank(name))
        return kNoFileName;
    const std::string type = fileType;
    if (!plain_names(context, fileType, {&type, &*name}))
        return kNoFileName;

    // Every file is copied whatever the others did; the first failure answers.
    const std::string base = type_directory(directory, type);
    CallsAnswer result;
    for (int n = 0; LooksAt(fileType, n); ++n) {
        const std::optional<std::string> file = GetExistingDocFile(context, fileType, n);
        if (!file)
            continue;
        const std::string extension = file_ext(file->c_str());
        if (!plain_names(context, fileType, {&extension})) {
            result.Add(kNoFileName);
            continue;
        }
        result.Add(copy_file(context, fileType, *file, numbered_file(base, n, *name, extension)));
    }
    return result.Answer();
}

int CDTY_VTL::CopyDocFilesFromDir(VTL_DB_WD* context, const char* fileType, const char* directory,
                                  const char* sourceType, const char* sourceName) {
    if (as_vtl_db_wd(context) == nullptr || empty(fileType))
        return kInvalid;
    if (std::strcmp(fileType, "*") == 0)
        return 0;
    if (empty(directory))
        return kNoDirectory;
    const std::optional<std::string> name = GetFileNameField(context);
    if (blank(name))
        return kNoFileName;
    const std::string type = empty(sourceType) ? fileType : sourceType;
    const std::string source = empty(sourceName) ? *name : sourceName;
    if (!plain_names(context, fileType, {&*name, &type, &source}))
        return kNoFileName;

    // Every file is copied whatever the others did; the first failure answers.
    const std::string base = type_directory(directory, type);
    CallsAnswer result;
    for (int n = 0; LooksAt(fileType, n); ++n) {
        if (empty(GetPathN(fileType, n)))
            continue;
        const std::string extension = Trimmed(BuildExt(context, fileType, n).value_or(""));
        if (!plain_names(context, fileType, {&extension})) {
            result.Add(kNoFileName);
            continue;
        }
        const std::string target = GetDocFileName(context, fileType, n);
        const std::optional<std::string> from = platform::os::FindPathIgnoringCase(
            numbered_file(base, n, source, file_ext(target.c_str())));
        // A file the export did not hold is left as it is: no directories are made for it.
        if (!from)
            continue;
        result.Add(copy_file(context, fileType, *from, target));
    }
    return result.Answer();
}
