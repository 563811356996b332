#pragma once
// subst_FieldFromPath in the session's normal list: "(QELKEYfromPATH PATH)" gives the QELKEY,
// "(DESCfromPATH PATH)" the SHORT_DESC, of the document record that the file path belongs to:
// found by its file name in the document folder and confirmed by the record's full file name
// ("#(DOCNAME0:B)"), which must hold the path's directory, name and extension. The keys found
// are kept in the session's path-to-key cache; a cached key is used only while its record still
// has that file name. An unknown file inserts an empty text; a name found in records none of
// which confirms it inserts nothing. Runs on the caller's thread; only the cache outlives a call.

#include "platform/com/com_ptr.h"
#include "script/subst_func.h"

struct ISession;
struct IVantrelFolder;

class subst_FieldFromPath : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstFieldFromPath"; }
};

// The session's folder of that name with a reference for the caller, when it exists and has a
// field "FILE_NAME"; null otherwise.
CComPtr<IVantrelFolder> getFolderWithFileName(ISession* session, const char* folderName);
// The folder whose documents are searched: the one the context's entity type names by its
// attribute "IdentityFolder", else "BaseFolder", else "Folder_All_Document" (each when it has a
// "FILE_NAME" field), else the context's own folder; null when none.
CComPtr<IVantrelFolder> findDocumentFolder(ISession* session, void* context);
// When the session's test level has every bit of 0x12F: writes "subst_FieldFromPath (step): a b
// c" to the error log (4717), absent texts empty.
void traceFieldFromPath(ISession* session, int step, const char* a = nullptr,
                        const char* b = nullptr, const char* c = nullptr);
