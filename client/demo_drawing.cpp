#include "client/demo_drawing.h"

#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"

CComPtr<CRecordBuffer> DemoDrawingRecord(CVANTRELUser& session, CVantrelFolder* folder) {
    CVantrelConnection handle(&session, "QELDefaultConnection");
    _ConnectionPtr connection = handle.GetADOConnection();
    connection->Execute(CComBSTR(u"INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) "
                                 u"VALUES (1, 'DEMO.DRAWING', 'Gearbox housing')"),
                        nullptr, adCmdText | adExecuteNoRecords);
    _RecordsetPtr rows = connection->Execute(CComBSTR(u"SELECT * FROM ELEMENT WHERE QELKEY = 1"),
                                             nullptr, adCmdText);
    CRecordBuffer* made = nullptr;
    if (rows->GetEOF() || FAILED(CRecordBuffer::CreateInstance(&made)))
        return nullptr;
    CComPtr<CRecordBuffer> record(made); // made with count 0
    if (!record->SetFolderAndInit(folder, rows, true))
        return nullptr;
    record->SetStored();
    return record;
}
