// The bulk-import command of one data file of an export package.
#include "database/import_command.h"

#include "base/connect_string_password.h"
#include "base/secret_mask.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

std::string CImportCommand::CommandText() const {
    // The files' names are data as the connect string is: a folder named with the language's
    // signs runs nothing when the argument is substituted.
    return m_script + " IMPORTXML '" + subst_escape_markers(m_connectString) + "' \"" +
           subst_escape_markers(m_schemaFile) + "\" \"" + subst_escape_markers(m_dataFile) + "\"";
}

int CImportCommand::Execute(ISession* session) const {
    if (session == nullptr)
        return -1;
    VTL_DB_WD context;
    context.setCU(session);
    CComPtr<IVantrelFolder> folder;
    if (SUCCEEDED(session->GetFolder(CComBSTR(u"Folder_Root"), &folder)) && folder != nullptr)
        context.setIFolder(folder);
    // The command carries the database password: the call's trace and the lines of the called
    // library show it masked.
    const std::string password = base::ConnectStringPassword(m_connectString);
    const ScopedSecret plain(password);
    const ScopedSecret escaped(subst_escape_markers(password));
    return session->DispatchFunction(&context, "QYF_CALL", CommandText().c_str(), "");
}
