/*
 * Finds the document files belonging to a record, asks the database whether other records use the
 * same file name, and deletes what may go. The three steps hand their results on: the collected
 * files carry the name and type for the query, and the sharing answer decides how much is deleted
 * beside each file. Collecting reads the fields of the record, so it has to happen while the
 * context still holds them. Linked files follow their own rule and are not held back by the
 * sharing answer.
 */
#include "functions/builtins/delete_record_files.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/ext_file_ops.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "database/db_obj_def_basetable.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "functions/builtins/builtin_log.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"
#include "platform/os/path_case.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"
#include "types/doc_type_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>

namespace builtins {

namespace {

// For a file whose deletion was tried and failed; the next code is for files that were not
// touched.
constexpr int kNotRemoved = 3261;
constexpr int kLeftInPlace = 3263;

// The trimmed value of the record's field; none when the record lacks it.
std::optional<std::string> TrimmedField(VTL_DB_WD& context, const char* name) {
    const int field = context.getFieldNo(name);
    // A missing field gives none and a blank one an empty text; the collection stops only for the
    // missing one.
    if (field < 0)
        return std::nullopt;
    const CAutoCharPtr value(context.getFieldValueAt(field));
    return value.get() != nullptr ? types::Trimmed(value.get()) : std::string();
}

// Whether the document type lets a linked file 0 go with its record.
bool DeletesLinkedFile(CDTY_VTL& docTypes, const char* fileType) {
    std::string value;
    docTypes.GetKey(fileType, "DeleteLinkedFile0WithElement", value);
    // Only the first four letters are compared, so "TRUE" and "trueish" both count; of the numbers
    // only 1 does.
    return strncasecmp(value.c_str(), "true", 4) == 0 || bounded_atoi(value.c_str()) == 1;
}

} // namespace

RecordDocFiles CollectRecordDocFiles(VTL_DB_WD& context, CDTY_VTL& docTypes) {
    RecordDocFiles collected;
    const std::optional<std::string> fileType = TrimmedField(context, "FILE_TYPE");
    const std::optional<std::string> fileName = TrimmedField(context, "FILE_NAME");
    if (!fileType || !fileName)
        return collected;
    // Name and type are kept as the record has them, only trimmed, because FileNameShared compares
    // them with the columns of other records.
    collected.fileName = *fileName;
    collected.fileType = *fileType;
    // The type as the document types read it: "*" for a blank one.
    const std::string type = context.getFileType();
    const bool withLinked = DeletesLinkedFile(docTypes, type.c_str());
    // Both parts must be single path components; a type or name that leads into another folder
    // makes the record's own files not plain, and RemoveRecordDocFiles leaves them.
    const bool plainRecord =
        types::single_path_component(type) && types::single_path_component(collected.fileName);
    for (int n = 0; docTypes.LooksAt(type.c_str(), n); ++n) {
        const bool linked = docTypes.IsLinked(&context, type.c_str(), n) != 0;
        // Skips only this document; later numbers may still be unlinked files of the record.
        if (linked && !withLinked)
            continue;
        std::optional<std::string> file = docTypes.GetExistingDocFile(&context, type.c_str(), n);
        // The name as the record writes it: the files beside the document are found from it.
        const std::optional<std::string> written =
            linked || collected.fileName.empty()
                ? std::nullopt
                : docTypes.BuildNewDocName(&context, type.c_str(), n);
        RecordDocFile doc;
        if (file) {
            doc.path = std::move(*file);
            // The found path is the default; linked files and files without a written name keep
            // it.
            doc.written = doc.path;
            if (written) {
                // Points into the buffer of doc.path, which must not change before the length of
                // the folder part is taken from it.
                const char* name = platform::os::FileNamePart(doc.path.c_str());
                // Folder from the file found, name from the record: "/docs/plan.dwg" found and
                // "PLAN.dwg" written give "/docs/PLAN.dwg".
                doc.written =
                    doc.path.substr(0, static_cast<std::size_t>(name - doc.path.c_str())) +
                    platform::os::FileNamePart(written->c_str());
            }
        } else if (written && !platform::os::FindPathIgnoringCase(*written) && errno == ENOTUNIQ) {
            // Several files differ only in case, so none can be chosen. The entry is kept so that
            // the removal can report it; errno has to be read directly after the search that sets
            // it.
            doc.path = doc.written = *written;
            doc.ambiguous = true;
        } else {
            continue;
        }
        doc.linked = linked;
        doc.plain = plainRecord;
        if (!linked) {
            const std::string extension =
                types::Trimmed(docTypes.BuildExt(&context, type.c_str(), n).value_or(""));
            // An empty extension is acceptable; one that is no single path component spoils an
            // otherwise plain name.
            doc.plain = doc.plain && (extension.empty() || types::single_path_component(extension));
        }
        collected.files.push_back(std::move(doc));
    }
    return collected;
}

// The query leaves no record out, so a record that is still in the view counts itself. Whatever
// goes wrong gives Name, neither None nor Document: the removal then takes the document file alone
// and leaves the files beside it.
NameSharing FileNameShared(ISession& session, VTL_DB_WD& context, const RecordDocFiles& files) {
    try {
        CVantrelFolder* folder = CVantrelFolder::FromInterface(context.getIFolder());
        CComBSTR view;
        if (folder == nullptr || FAILED(folder->get_DBViewName(&view)) || view.Length() == 0)
            return NameSharing::Name;
        // Names may contain single quotes; they pass through ReplaceSingleQuotes so that a quote
        // does not end the literal early. The upper case matches the one put on the column.
        const auto literal = [](const std::string& text) {
            return "UPPER('" +
                   CDBObjDefBasetable::ReplaceSingleQuotes(CComBSTR(std::string_view(text)))
                       .ToAnsi() +
                   "')";
        };
        // One query gives two numbers: the records with this name, and those among them with this
        // type too. Counts of 3 and 1 mean Document, 3 and 0 mean Name.
        const std::string query =
            "SELECT COUNT(*), SUM(CASE WHEN UPPER(LTRIM(RTRIM(FILE_TYPE))) = " +
            literal(files.fileType) + " THEN 1 ELSE 0 END) FROM " + view.ToAnsi() +
            " WHERE UPPER(LTRIM(RTRIM(FILE_NAME))) = " + literal(files.fileName);
        CVantrelConnection connection(&session, folder->GetConnectionHandle());
        _RecordsetPtr rows = connection.GetADOConnection()->Execute(
            CComBSTR(std::string_view(query)), nullptr, adCmdText);
        CComVariant names = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        if (FAILED(names.ChangeType(VT_I4)))
            return NameSharing::Name;
        // Tested before the second column is read, because SUM over no rows is NULL, not 0.
        if (names.lVal == 0)
            return NameSharing::None;
        CComVariant documents = rows->GetFields()->GetItem(CComVariant(1L))->GetValue();
        return SUCCEEDED(documents.ChangeType(VT_I4)) && documents.lVal != 0 ? NameSharing::Document
                                                                             : NameSharing::Name;
    } catch (...) {
        // Database errors arrive as exceptions; none leaves the function, so a failed query does
        // not stop the caller.
        return NameSharing::Name;
    }
}

// Each file passes the reasons for leaving it in turn: another record names the same document, the
// name is not plain, several files answer it. What remains is deleted alone or with the files
// beside it.
RemovedDocFiles RemoveRecordDocFiles(ISession& session, VTL_DB_WD& context,
                                     const RecordDocFiles& files, NameSharing sharing) {
    RemovedDocFiles removed;
    const bool shared = sharing != NameSharing::None;
    for (const RecordDocFile& file : files.files) {
        // Left on purpose, so it is neither listed in the paths nor reported as stayed.
        if (!file.linked && sharing == NameSharing::Document) {
            LogCallLine(kLeftInPlace, &session, &context,
                        "___DeleteRecord: document file \"%s\" left in place: another record "
                        "names it",
                        file.path.c_str());
            continue;
        }
        if (!file.linked && !file.plain) {
            LogCallLine(kLeftInPlace, &session, &context,
                        "___DeleteRecord: document file \"%s\" left in place: its name is no "
                        "plain file name",
                        file.path.c_str());
            continue;
        }
        if (file.ambiguous) {
            LogCallLine(kLeftInPlace, &session, &context,
                        "___DeleteRecord: document file \"%s\" left in place: several files "
                        "answer its name (%s)",
                        file.path.c_str(), std::strerror(ENOTUNIQ));
            removed.stayed = true;
        } else {
            // Listed before the deletion is tried, so the paths also hold files that then fail to
            // go; only the stayed flag tells of the failure.
            removed.paths.push_back(file.path);
        }
        // A linked file or a shared name loses just the one file, since files beside it under the
        // same base name may belong to other records.
        if (file.linked || shared) {
            // Already logged and marked as stayed above; no single file could be named for
            // deletion.
            if (file.ambiguous)
                continue;
            const std::string path = platform::os::NativePath(file.path.c_str());
            // A failure is logged and remembered, and the loop goes on with the next file.
            if (const int result = platform::os::RemoveFile(path.c_str()); result != 0) {
                LogCallLine(kNotRemoved, &session, &context,
                            "___DeleteRecord: remove(\"%s\") --> %d", file.path.c_str(), result);
                removed.stayed = true;
            }
        } else if (base::DeleteBaseFilesStaying(file.written.c_str()) != 0) {
            // Each file that cannot be deleted is logged by the base library.
            removed.stayed = true;
        }
    }
    return removed;
}

} // namespace builtins
