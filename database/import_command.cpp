// The bulk-import command of one data file of an export package.
#include "database/import_command.h"

#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

std::string CImportCommand::CommandText() const {
    std::string connect;
    for (const char c : m_connectString) {
        if (c == '$' || c == '#' || c == '@')
            connect += std::string("#(") + c + ")";
        else
            connect += c;
    }
    return m_script + " IMPORTXML '" + connect + "' \"" + m_schemaFile + "\" \"" + m_dataFile +
           "\"";
}

int CImportCommand::Execute(ISession* session) const {
    if (session == nullptr)
        return -1;
    VTL_DB_WD context;
    context.setCU(session);
    CComPtr<IVantrelFolder> folder;
    if (SUCCEEDED(session->GetFolder(CComBSTR(u"Folder_Root"), &folder)) && folder != nullptr)
        context.setIFolder(folder);
    return session->DispatchFunction(&context, "QYF_CALL", CommandText().c_str(), "");
}
