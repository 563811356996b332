// The document-type definitions' recursion guards and the builders of a record's directories,
// extensions, link names and backup paths.
#include "types/doc_type_definitions.h"
#include "base/heap_text.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/format_letters.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_text.h"
#include "types/object_model.h"

using types::blank;
using types::field_value;
using types::has_field;
using types::Trimmed;

namespace {

constexpr int kRecursion = 4717;
// The names of the guarded kinds in the recursion message.
constexpr const char* kGuardNames[] = {"vtl_PATHFLDn", "PATHn", "EXTn", "DOCNAME", "FILE_LINKNAME"};
// Document files 0 to 5 are always looked at.
constexpr int kAlwaysLookedAt = 6;
// dty_keyname takes numbers modulo 1000: file 1000 would be file 0 again.
constexpr int kFileNumbers = 1000;

// A directory in the form "t|+": trimmed, backslashes, a trailing backslash.
std::string DirectoryForm(std::string text) {
    fmt_apply(text, "t|+");
    return text;
}

} // namespace

// The session is read from the model once, here. Without a model it stays null, and SubstituteText
// then answers none for every non-empty text.
CDTY_VTL::CDTY_VTL(CObjectModel* objectModel)
    : CDTY_ITEM(objectModel),
      m_session(objectModel != nullptr ? objectModel->GetSession() : nullptr) {}

std::optional<std::string> CDTY_VTL::SubstituteText(VTL_DB_WD* context, const std::string& text) {
    if (text.empty())
        return std::string();
    if (m_session == nullptr)
        return std::nullopt;
    return take_heap_text(
        heap_text_failure_as_none(m_session->SubstituteFunctions(context, text.c_str())));
}

std::optional<std::string> CDTY_VTL::SubstituteGuarded(Guard guard, VTL_DB_WD* context,
                                                       const std::string& text) {
    int& counter = m_counters[guard];
    // A counter that is set means this object is already evaluating a text of the same kind
    // further up the call chain. Other kinds have their own counters, so a PathFld text may lead
    // to a Path text.
    if (counter != 0) {
        // kNewPath has no entry in kGuardNames, so it has to return before the lookup below.
        if (guard == kNewPath) {
            errplog(kRecursion, "(%s) NEWPATHn: recursive definition!",
                    types::procedure_name(context));
            return std::nullopt;
        }
        // A text without these marks is taken as needing no substitution: inside a running Path
        // evaluation "D:\docs" comes back unchanged, while "@(X)" is refused.
        if (text.find_first_of("@$#") == std::string::npos)
            return text;
        errplog(kRecursion, "(%s) recursion in \"%s\" definition", types::procedure_name(context),
                kGuardNames[guard]);
        return std::nullopt;
    }
    counter = 1;
    // The destructor resets the counter on every way out, an exception included. A counter left at
    // 1 would make later evaluations of this kind count as nested for as long as the object lives.
    struct Clear {
        int& counter;
        ~Clear() { counter = 0; }
    } clear{counter};
    return SubstituteText(context, text);
}

bool CDTY_VTL::LooksAt(const char* fileType, int n) {
    // The bound is tested before the symbol is read: with Path0 to Path999 all defined, the
    // wrapped numbers would keep the loop in CollectDocFiles running.
    return n < kAlwaysLookedAt || (n < kFileNumbers && !empty(GetPathN(fileType, n)));
}

std::optional<std::string> CDTY_VTL::GetFileNameField(VTL_DB_WD* context) {
    return SubstituteText(context, "@(FILE_NAME:t)");
}

std::optional<std::string> CDTY_VTL::GetPathFromField(VTL_DB_WD* context, const char* fileType,
                                                      int n) {
    // Copied, because GetPathFldN returns a pointer into a member that a nested read of the same
    // kind overwrites.
    const std::string field = GetPathFldN(fileType, n);
    const std::optional<std::string> value = field_value(context, field.c_str());
    if (blank(value))
        return std::nullopt;
    std::optional<std::string> path = SubstituteGuarded(kPathFld, context, *value);
    if (path)
        path = Trimmed(std::move(*path));
    return path;
}

std::optional<std::string> CDTY_VTL::BuildPath(VTL_DB_WD* context, const char* fileType, int n) {
    std::optional<std::string> path = GetPathFromField(context, fileType, n);
    // A refused recursion in the field's text also counts as blank, so Path<n> is tried next,
    // under its own guard.
    if (blank(path))
        path = SubstituteGuarded(kPath, context, GetPathN(fileType, n));
    if (!blank(path))
        path = DirectoryForm(std::move(*path));
    return path;
}

std::optional<std::string> CDTY_VTL::BuildExt(VTL_DB_WD* context, const char* fileType, int n) {
    const std::string field = GetExtFldN(fileType, n);
    std::optional<std::string> extension;
    if (const std::optional<std::string> value = field_value(context, field.c_str()); !blank(value))
        extension = SubstituteGuarded(kExt, context, *value);
    // The first evaluation has cleared the kExt counter by now, so this second one does not count
    // as nested. The field's value is not trimmed, unlike Ext<n>, so callers trim the result
    // before they put it after a dot.
    if (blank(extension))
        extension = SubstituteGuarded(kExt, context, Trimmed(GetExtN(fileType, n)));
    return extension;
}

std::optional<std::string> CDTY_VTL::GetLinkName(VTL_DB_WD* context, const char* fileType) {
    std::string field = GetLinkFld(fileType);
    if (empty(field.c_str()))
        field = "LINKNAME";
    if (!has_field(context, field.c_str()))
        return std::nullopt;
    return field;
}

std::optional<std::string> CDTY_VTL::GetFileLinkName(VTL_DB_WD* context, const char* fileType) {
    const std::optional<std::string> field = GetLinkName(context, fileType);
    const std::optional<std::string> value =
        field ? field_value(context, field->c_str()) : std::nullopt;
    // A blank value is not stopped here, so callers test the result with blank, which covers none
    // as well.
    if (!value)
        return std::nullopt;
    std::optional<std::string> linkName = SubstituteGuarded(kFileLinkName, context, *value);
    if (linkName)
        linkName = Trimmed(std::move(*linkName));
    return linkName;
}

int CDTY_VTL::IsLinked(VTL_DB_WD* context, const char* fileType, int n) {
    return n == 0 && !blank(GetFileLinkName(context, fileType)) ? 1 : 0;
}

std::optional<std::string> CDTY_VTL::BuildNewPath(VTL_DB_WD* context, const char* fileType, int n) {
    // The field only has to exist; its value is not looked at here, unlike in GetPathFromField.
    if (!has_field(context, GetPathFldN(fileType, n)))
        return std::nullopt;
    const std::string newPath = GetNewPathN(fileType, n);
    if (empty(newPath.c_str()))
        return std::nullopt;
    std::optional<std::string> path = SubstituteGuarded(kNewPath, context, newPath);
    if (path)
        path = DirectoryForm(std::move(*path));
    return path;
}

std::optional<std::string> CDTY_VTL::GetBackupPath(VTL_DB_WD* context, const char* fileType, int b,
                                                   int n) {
    // With b 2 and n 3 the inner call gives "Backup2", and the outer one numbers "Backup2Path" to
    // give "Backup2Path3".
    const std::string key = dty_keyname((dty_keyname("Backup", b) + "Path").c_str(), n);
    std::string symbol;
    GetKey(fileType, key.c_str(), symbol);
    std::optional<std::string> path = SubstituteText(context, symbol);
    // Without a backup path there is no directory: the format would make one of "".
    if (!blank(path))
        path = DirectoryForm(std::move(*path));
    return path;
}

std::optional<std::string> CDTY_VTL::GetBackupName(VTL_DB_WD* context, const char* fileType, int b,
                                                   int n) {
    const std::optional<std::string> path = GetBackupPath(context, fileType, b, n);
    const std::optional<std::string> name = GetFileNameField(context);
    const std::optional<std::string> extension = BuildExt(context, fileType, n);
    // One blank part gives none, so no half-built name is handed out; past this test all three can
    // be dereferenced.
    if (blank(path) || blank(name) || blank(extension))
        return std::nullopt;
    // The path already ends in a backslash: "E:\bak\", "A12" and " pdf " give "E:\bak\A12.pdf".
    return *path + *name + "." + Trimmed(*extension);
}
