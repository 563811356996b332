#pragma once
// CDTY_VTL: the session's document-type definitions. For a record (a working-data context) whose
// FILE_TYPE names a document type, it builds the directories, extensions and names of the
// record's document files from the type's symbols (Path<n>, Ext<n>, PathFld<n>, ExtFld<n>,
// LINKFLD, NewPath<n>, Backup<b>Path<n>) and the record's fields, finds the files, copies them to
// and from export directories, and evaluates the "#(DTY...)" forms. Symbol texts are substituted
// with the record's context; a kind of text evaluated inside itself is refused (error log 4717).
// One per session, made and owned by the object model, used on the session's thread; the guards
// of the DTY and DTYID forms are per thread. Paths are written with backslashes, which the file
// services take as separators; texts handed out are the caller's copies, none standing for no
// text at all.

#include "script/subst_doc_types.h"
#include "types/doc_type_item.h"

#include <optional>
#include <string>
#include <vector>

struct ISession;

class CDTY_VTL : public CDTY_ITEM, public ISubstDocTypes {
public:
    // The definitions of the object model's session.
    explicit CDTY_VTL(CObjectModel* objectModel);
    ~CDTY_VTL() override = default;

    // The record's trimmed FILE_NAME, as "@(FILE_NAME:t)" gives it.
    std::optional<std::string> GetFileNameField(VTL_DB_WD* context);
    // The substituted, trimmed value of the record field that PathFld<n> names; none when
    // PathFld<n> is blank, the record lacks the field or its value is blank.
    std::optional<std::string> GetPathFromField(VTL_DB_WD* context, const char* fileType, int n);
    // The directory of document file n: the field's path, else Path<n> substituted; a non-blank
    // one trimmed, with backslashes and a trailing backslash.
    std::optional<std::string> BuildPath(VTL_DB_WD* context, const char* fileType, int n);
    // The extension of document file n: the substituted value of the field ExtFld<n> names, else
    // Ext<n> trimmed and substituted.
    std::optional<std::string> BuildExt(VTL_DB_WD* context, const char* fileType, int n);
    // The name of the field holding the link name: LINKFLD, else "LINKNAME"; none when the
    // record lacks that field.
    std::optional<std::string> GetLinkName(VTL_DB_WD* context, const char* fileType);
    // The substituted, trimmed value of that field: the path of a linked document file 0.
    std::optional<std::string> GetFileLinkName(VTL_DB_WD* context, const char* fileType);
    // 1 when n is 0 and the link name is not blank; 0 otherwise.
    int IsLinked(VTL_DB_WD* context, const char* fileType, int n);
    // The existing file of document n (the record's file name and the extension) in the field's
    // path or in the Path<n> directory, its names compared without regard to case and spelled as
    // on disk; none when it is in neither.
    std::optional<std::string> FindDocFile(VTL_DB_WD* context, const char* fileType, int n);
    // Directory, file name, "." and extension for a file that does not exist yet; none (4718
    // for a record) when the record's file name is blank.
    std::optional<std::string> BuildNewDocName(VTL_DB_WD* context, const char* fileType, int n);
    // NewPath<n> substituted, trimmed, with backslashes and a trailing backslash; none unless
    // PathFld<n> names a field of the record and NewPath<n> is not blank.
    std::optional<std::string> BuildNewPath(VTL_DB_WD* context, const char* fileType, int n);
    // The file of document n: for n 0 the link name when it is not blank (spelled as on disk
    // when it exists), else the existing file, else the name for a new one, else "".
    std::string GetDocFileName(VTL_DB_WD* context, const char* fileType, int n);
    // GetDocFileName when that file exists, spelled as on disk.
    std::optional<std::string> GetExistingDocFile(VTL_DB_WD* context, const char* fileType, int n);
    int CheckDocExists(VTL_DB_WD* context, const char* fileType, int n) override;
    // The document file numbers looked at: 0 to 5, then on while Path<n> is defined.
    bool LooksAt(const char* fileType, int n);
    // Appends the path of every existing document file (without a linked file 0 when asked);
    // the number appended.
    int CollectDocFiles(VTL_DB_WD* context, const char* fileType, bool skipLinked,
                        std::vector<std::string>& files);
    // Copies each existing document file n to <directory>\<file type>\<n>\<file name>.<its
    // extension>, making the missing directories. The last copy's result (0 when nothing was
    // copied); 1 for a blank directory, 2 for a blank file name or for a file type, file name
    // or extension that is not a single path component (4718, that file is not copied); -1
    // without a tagged context or a file type.
    int CopyDocFilesToDir(VTL_DB_WD* context, const char* fileType, const char* directory);
    // Copies <directory>\<source type>\<n>\<source name>.<extension> onto the document's own
    // file n (GetDocFileName) for each n whose Path<n> is defined; a blank source type or name
    // stands for the record's own. A source that does not exist is skipped. Results as for
    // CopyDocFilesToDir (the record's file name and extensions and the source type and name
    // checked); the file type "*" copies nothing and gives 0.
    int CopyDocFilesFromDir(VTL_DB_WD* context, const char* fileType, const char* directory,
                            const char* sourceType, const char* sourceName);
    // Backup<b>Path<n> substituted; a non-blank one trimmed, with backslashes and a trailing
    // backslash. That path followed by the record's file name, "." and the extension of
    // document file n, when all three are not blank.
    std::optional<std::string> GetBackupPath(VTL_DB_WD* context, const char* fileType, int b,
                                             int n);
    std::optional<std::string> GetBackupName(VTL_DB_WD* context, const char* fileType, int b,
                                             int n);
    // The "#(DTY...)" forms: see ISubstDocTypes.
    std::optional<std::string> Substitute(VTL_DB_WD* context, const char* text,
                                          int* consumed) override;

private:
    // The kinds of text evaluated under a recursion guard, each with its counter.
    enum Guard { kPathFld, kPath, kExt, kDocName, kFileLinkName, kNewPath, kGuards };
    // The text substituted with the context by the session's normal substitution list; "" for
    // an empty text.
    std::optional<std::string> SubstituteText(VTL_DB_WD* context, const std::string& text);
    // SubstituteText while the kind's counter is set. Inside an evaluation of the same kind a
    // text holding '@', '$' or '#' is refused (4717, none) and any other used as it stands;
    // NEWPATH refuses any nested use.
    std::optional<std::string> SubstituteGuarded(Guard guard, VTL_DB_WD* context,
                                                 const std::string& text);

    // The forms of Substitute (types/doc_type_forms.cpp); text is where the form's own part
    // starts, end (may be null) is its closing parenthesis. Each sets *next to where its
    // reading stopped.
    std::optional<std::string> DtyForm(VTL_DB_WD* context, bool byId, const char* text,
                                       const char** next);
    std::optional<std::string> ApplForm(VTL_DB_WD* context, const std::string& argument);
    std::optional<std::string> DocTypesForm(VTL_DB_WD* context, const char* keyword,
                                            const std::string& argument, bool selection);
    std::optional<std::string> BackupForm(VTL_DB_WD* context, const char* text, const char** next);

    ISession* const m_session;
    int m_counters[kGuards] = {};
};
