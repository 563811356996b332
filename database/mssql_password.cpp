// The MS SQL dialect's change of the database user's password: the server's sp_password, then the
// password file.
#include "database/mssql_connection.h"

#include "base/text_scan.h"
#include "database/ado_command.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/command.h"
#include "platform/ado/parameter.h"
#include "platform/com/com_variant.h"

namespace {

constexpr int kTracePasswords = 0x40;

CComVariant PasswordValue(const std::string& password, bool null) {
    CComVariant value;
    if (null)
        value.vt = VT_NULL;
    else
        value = CComVariant(CComBSTR(std::string_view(password)));
    return value;
}

} // namespace

HRESULT CMSSqlConnection::SetDBUserPassword(CVantrelConnection* caller, const std::string& file,
                                            const std::string& dbUser,
                                            const std::string& oldPassword,
                                            const std::string& newPassword) {
    if (caller == nullptr)
        return E_POINTER;
    ISession* session = caller->GetUser();
    const bool oldBlank = empty(oldPassword.c_str());
    const bool newBlank = empty(newPassword.c_str());
    // The trace shows which form runs, with both values left out.
    if (session && (session->GetDBTraceFlags() & kTracePasswords))
        DBTrace(oldBlank   ? "sp_password NULL,''"
                : newBlank ? "sp_password '',NULL"
                           : "sp_password '',''");
    try {
        // The passwords travel as parameter values: they never stand in a statement text that
        // the server could echo in an error message.
        _CommandPtr command;
        platform::ado::Check(database::CreateCommandOn(caller->GetADOConnection(), command));
        command->PutCommandText(CComBSTR(u"sp_password"));
        command->PutCommandType(adCmdStoredProc);
        ParametersPtr parameters = command->GetParameters();
        parameters->Refresh();
        // A blank old password is sent as NULL (whatever the new one); else a blank new one.
        parameters->GetItem(CComVariant(1L))->PutValue(PasswordValue(oldPassword, oldBlank));
        parameters->GetItem(CComVariant(2L))
            ->PutValue(PasswordValue(newPassword, !oldBlank && newBlank));
        // No login name: the connection's own login changes.
        parameters->GetItem(CComVariant(3L))->PutValue(PasswordValue("", true));
        command->Execute(nullptr, nullptr, adCmdStoredProc | adExecuteNoRecords);
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2400);
        return E_FAIL;
    }
    SetDBPassword(newPassword);
    // The server has the new password now; a password file that cannot take it is a failure the
    // caller must hear of, or the next login would use the old one.
    return ChangeDBPassword(file, dbUser, newPassword) ? S_OK : E_FAIL;
}
