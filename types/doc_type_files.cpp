// The document files of a record: found on disk, named for a new file, tested for existence and
// collected. File names compare without regard to case; a file found is named as it is on disk.
#include "types/doc_type_definitions.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "platform/os/path_case.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_support.h"
#include "types/doc_type_text.h"

#include <utility>

using types::blank;
using types::Trimmed;

namespace {

constexpr int kNoFileName = 4718;

} // namespace

std::optional<std::string> CDTY_VTL::FindDocFile(VTL_DB_WD* context, const char* fileType, int n) {
    const std::optional<std::string> fieldPath = GetPathFromField(context, fileType, n);
    const std::optional<std::string> typePath =
        SubstituteGuarded(kDocName, context, GetPathN(fileType, n));
    std::string name = GetFileNameField(context).value_or("");
    if (const std::optional<std::string> extension = BuildExt(context, fileType, n);
        !blank(extension))
        name = Trimmed(Trimmed(name) + "." + Trimmed(*extension));
    return dty_findfile(name.c_str(), fieldPath ? fieldPath->c_str() : nullptr,
                        typePath ? typePath->c_str() : nullptr);
}

std::optional<std::string> CDTY_VTL::BuildNewDocName(VTL_DB_WD* context, const char* fileType,
                                                     int n) {
    const std::optional<std::string> name = GetFileNameField(context);
    if (blank(name)) {
        if (context != nullptr && context->getIRecordBuffer() != nullptr)
            errplog(kNoFileName,
                    "(%s)DocType:\"%s\", Building Filename for not-existing file #(DOCNAME%d): "
                    "DB-field FILE_NAME empty or unknown",
                    types::folder_name(context), fileType != nullptr ? fileType : "", n);
        return std::nullopt;
    }
    std::string path = BuildPath(context, fileType, n).value_or("");
    path += *name;
    // The extension as it follows the dot: a field's value keeps its padding otherwise.
    if (const std::optional<std::string> extension = BuildExt(context, fileType, n);
        !blank(extension))
        path += "." + Trimmed(*extension);
    return path;
}

std::string CDTY_VTL::GetDocFileName(VTL_DB_WD* context, const char* fileType, int n) {
    if (n == 0) {
        if (std::optional<std::string> linkName = GetFileLinkName(context, fileType);
            !blank(linkName))
            return platform::os::FindPathIgnoringCase(*linkName).value_or(std::move(*linkName));
    }
    if (std::optional<std::string> found = FindDocFile(context, fileType, n))
        return std::move(*found);
    return BuildNewDocName(context, fileType, n).value_or("");
}

std::optional<std::string> CDTY_VTL::GetExistingDocFile(VTL_DB_WD* context, const char* fileType,
                                                        int n) {
    // A record whose file name is empty has no document file but a linked one: no name is built
    // for it, which would be told as a file name missing.
    const std::optional<std::string> name = GetFileNameField(context);
    if (name && blank(name) && (n != 0 || blank(GetFileLinkName(context, fileType))))
        return std::nullopt;
    return platform::os::FindPathIgnoringCase(GetDocFileName(context, fileType, n));
}

int CDTY_VTL::CheckDocExists(VTL_DB_WD* context, const char* fileType, int n) {
    if (as_vtl_db_wd(context) == nullptr)
        return -1;
    if (n == 0) {
        const std::optional<std::string> field = GetLinkName(context, fileType);
        if (field && !blank(types::field_value(context, field->c_str()))) {
            const std::optional<std::string> linkName = GetFileLinkName(context, fileType);
            if (blank(linkName))
                return -1;
            return platform::os::FindPathIgnoringCase(*linkName) ? 0 : 1;
        }
    }
    return FindDocFile(context, fileType, n) ? 0 : 1;
}

int CDTY_VTL::CollectDocFiles(VTL_DB_WD* context, const char* fileType, bool skipLinked,
                              std::vector<std::string>& files) {
    int added = 0;
    for (int n = 0; LooksAt(fileType, n); ++n) {
        if (skipLinked && IsLinked(context, fileType, n))
            continue;
        if (std::optional<std::string> file = GetExistingDocFile(context, fileType, n)) {
            files.push_back(std::move(*file));
            ++added;
        }
    }
    return added;
}
