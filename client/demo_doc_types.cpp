#include "client/demo_doc_types.h"

#include "base/file_ops.h"
#include "base/heap_text.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "types/object_model.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kExportFolder = "demo-doctypes-export";

// The demo document "pump" of the document type DEMODOC as a record of the folder; null when it
// cannot be written or read.
CComPtr<CRecordBuffer> DemoDocument(CVANTRELUser& session, CVantrelFolder* folder) {
    CVantrelConnection handle(&session, "QELDefaultConnection");
    _ConnectionPtr connection = handle.GetADOConnection();
    connection->Execute(CComBSTR(u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, FILE_TYPE, FILE_NAME) "
                                 u"VALUES (1, 'Pump manual', 'DEMODOC', 'pump')"),
                        nullptr, adCmdText | adExecuteNoRecords);
    _RecordsetPtr rows = connection->Execute(
        CComBSTR(u"SELECT * FROM DEMO_DOCUMENT WHERE QELKEY = 1"), nullptr, adCmdText);
    CRecordBuffer* made = nullptr;
    if (rows->GetEOF() || FAILED(CRecordBuffer::CreateInstance(&made)))
        return nullptr;
    CComPtr<CRecordBuffer> record(made); // made with count 0
    if (!record->SetFolderAndInit(folder, rows, true))
        return nullptr;
    record->SetStored();
    return record;
}

std::string Substituted(VTL_DB_WD& context, const char* text) {
    char* value = heap_text_failure_as_none(context.substitute(text));
    const std::string result = value != nullptr ? value : "";
    str_free(&value);
    return result;
}

// Writes the document file that #(DOCNAME0) names, its folders made.
bool WriteDocumentFile(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    (void)f_mkpath(path.c_str()); // a folder that cannot be made fails the open below
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    std::fputs("Pump manual, chapter 1\n", file);
    return std::fclose(file) == 0;
}

void ShowDocument(VTL_DB_WD& context, CDTY_VTL& docTypes) {
    PrintLine("document \"pump\" of the folder DEMO_DOCUMENT, document type " +
              Substituted(context, "#(FILE_TYPE)") + " (" + Substituted(context, "#(XXFO)") + "):");
    for (const char* form : {"#(DTY:Path0)", "#(PATH0)", "#(PATH01)", "#(EXT0)", "#(DOCNAME0)",
                             "#(DOCNAME1)", "#(DTYDocTypes:)"})
        PrintLine(std::string("  ") + form + "  ->  " + Substituted(context, form));

    PrintLine("doc0exist() before the file is written: " +
              std::to_string(context.checkCondition("doc0exist()")));
    if (!WriteDocumentFile(Substituted(context, "#(DOCNAME0)"))) {
        PrintDemoFailure("the document file cannot be written");
        return;
    }
    PrintLine("doc0exist() after: " + std::to_string(context.checkCondition("doc0exist()")) +
              ", docexist(1): " + std::to_string(context.checkCondition("docexist(1)")));

    const int copied =
        docTypes.CopyDocFilesToDir(&context, context.getFileType().c_str(), kExportFolder);
    PrintLine(std::string("CopyDocFilesToDir(") + kExportFolder + ") -> " + std::to_string(copied) +
              ", wrote:");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kExportFolder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path().generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        PrintLine("  " + file);
}

} // namespace

void ShowDocumentTypes() {
    PrintSection("Document types");
    const auto made = MakeDemoDatabase("demo-doctypes", false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    if (session->GetObjectModel() == nullptr) {
        PrintDemoFailure("the demo user cannot log in");
        return;
    }
    try {
        CComPtr<CVantrelFolder> folder;
        folder.Attach(CVantrelFolder::CreateFolder(u"DEMO_DOCUMENT", session.p));
        CComPtr<CRecordBuffer> record =
            folder && folder->IsReady() ? DemoDocument(*session, folder) : nullptr;
        if (!record) {
            PrintDemoFailure("no document of the demo folder DEMO_DOCUMENT (see errlog.err)");
            return;
        }
        VTL_DB_WD context;
        context.setCU(session.p);
        context.setIRecordBuffer(record);
        ShowDocument(context, *session->GetObjectModel()->GetDty());
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
