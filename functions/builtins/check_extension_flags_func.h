#pragma once
// "___CheckExtensionFlags" (argument: the words of builtins::ParseCheckExtensionArgs): brings the
// document-file fields of the context's record in step with its files. The documents 0 to 5, and
// further on while the document type defines "Path<n>", are checked under kernel rights:
// - a file that exists (a regular file; anything else counts as none) gives its extension (the
//   name's text after the last dot) to the field that "ExtFld<n>" names when the field's trimmed
//   value differs (case counts), and for document 0 its modification time to FILE_UTC (a date
//   field: the UTC day, written when the field is empty or holds another day; any other field:
//   the seconds since 1970) and its size to FILE_SIZE; each change counts 1. Its universal
//   network name (platform::os::UniversalName) is sent to the server through "___YRQCmd" as
//   "qel_acm_sync #(QELKEY),<n>,'<name>'" (builtins::AcmSyncStatement; a statement that would be
//   too long is not sent, with a line 3706);
// - a missing file empties the extension field and, for document 0, FILE_UTC and FILE_SIZE where
//   they hold a value, each counting 1.
// "noupdate", a record at home at another site (FILE_ORIG_AT) and a record on its way to another
// (FILE_ORIG_TO) change no field: each existing file, and each missing file whose extension field
// the record has, counts 1. "noacm" sends nothing. The sizes and replication times (the
// modification time in seconds since 1601, low 32 bits; 0 for a missing file) of the files are
// written into the own site link of the record when the session knows its site (LOCATION). The
// record is written when fields changed. The result: the counts of the documents ORed together;
// 0 when the installation's condition "AutoCheckExtensionFlags" is defined and not 0 (nothing is
// checked); -1 without a tagged context.

#include "functions/framework/public_func_vtl.h"

#include <optional>
#include <string>

class CChkExtensionFlags_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

namespace builtins {

// The longest statement of the server notification.
constexpr std::size_t kAcmSyncStatementLimit = 1023;

// "qel_acm_sync #(QELKEY),<n>,'<name>'": the name as an SQL string literal (each single quote
// doubled) in which "$", "#" and "@" are written as the escapes "#($)", "#(#)" and "#(@)", so
// that the substitution of the statement gives the name back as it stands. None when the
// statement would be longer than kAcmSyncStatementLimit.
std::optional<std::string> AcmSyncStatement(int n, const std::string& universalName);

// The replication time of a modification time (seconds since 1970): seconds since 1601, low 32
// bits.
unsigned ReplicationFileTime(long long modified);

} // namespace builtins
