#pragma once
// The document files that go with a deleted record: collected from the record's document type
// before the record is deleted, removed after it. A file is removed with the files beside it that
// share its name up to the extension (a preview, a backup), except where that would take files
// that are not the record's: when another record of the folder's table has the same FILE_NAME,
// only the collected files go, and none of them when it has the same FILE_TYPE too (its document
// files are the same files); a linked file goes alone; and a file whose part taken from the
// record (file type, file name, extension) is not one path component stays where it is, with a
// line (3263) naming it, so that record data never removes files outside the document's
// directory. The session's thread.

#include <string>
#include <vector>

class CDTY_VTL;
struct ISession;
struct VTL_DB_WD;

namespace builtins {

struct RecordDocFile {
    std::string path;
    // The path with the file's name as the record writes it (file name and extension), in the
    // directory where it was found: the files beside it are found from this name.
    std::string written;
    bool linked = false;    // the linked document file 0
    bool plain = false;     // its directory holds it under the record's own file name
    bool ambiguous = false; // several files answer its name, none exactly: path is as written
};

struct RecordDocFiles {
    std::vector<RecordDocFile> files;
    // The record's trimmed FILE_NAME and FILE_TYPE.
    std::string fileName;
    std::string fileType;
};

// The existing document files of the context's record for its FILE_TYPE (a linked file 0 only
// when the type's symbol "DeleteLinkedFile0WithElement" starts with "true" or is the number 1),
// and those whose name several files answer; none when the record has no FILE_TYPE or no
// FILE_NAME field.
RecordDocFiles CollectRecordDocFiles(VTL_DB_WD& context, CDTY_VTL& docTypes);

// What other records of the context folder's table (read on the folder's connection, rights left
// aside) share with the record, case and surrounding blanks ignored: nothing; the FILE_NAME (also
// when that cannot be told, which keeps the files beside the collected ones); or the FILE_NAME
// with the FILE_TYPE, so that they name the record's document files themselves.
enum class NameSharing { None, Name, Document };
NameSharing FileNameShared(ISession& session, VTL_DB_WD& context, const RecordDocFiles& files);

struct RemovedDocFiles {
    // The paths of the files it set out to remove (the ones left in place not among them).
    std::vector<std::string> paths;
    // Whether a file it set out to remove stays: several files answer a document's name (logged,
    // 3263), or a file cannot be removed (logged, 3261 or 8910).
    bool stayed = false;
};

// Removes the files as the header says; each file beside a document file is found from the
// document's name as the record writes it (base/ext_file_ops.h). A document file that another
// record still names (NameSharing::Document) stays, with a line (3263) naming it. A file that
// cannot be removed is logged (3261, or by the base library) and counts as one that stays.
RemovedDocFiles RemoveRecordDocFiles(ISession& session, VTL_DB_WD& context,
                                     const RecordDocFiles& files, NameSharing sharing);

} // namespace builtins
