// "___ProfileManager" and "___StartConfigurator": the installation's profile script and
// configuration tool.
#include "functions/builtins/profile_manager_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/connect_string_password.h"
#include "base/product_identity.h"
#include "base/secret_mask.h"
#include "base/text_scan.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "functions/builtins/dictionary_text.h"
#include "functions/builtins/profile_call.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/session.h"
#include "platform/os/named_mutex.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <memory>
#include <string>

namespace {

constexpr int kNotRun = -1;
constexpr int kNoAdministrator = 10;
// An index for GetProductInfo, which gives the mutex name; it is not a name itself.
constexpr int kEditorMutexName = 6;

// The %s takes the product name that Execute passes. A \x escape swallows every hex digit after
// it, so a letter from a to f directly behind one needs a split literal.
constexpr const char* kEditorRunning =
    "#TxCNFG300 Sie m\xFCssem den '%s Konfigurationseditor' beenden um die Profile bearbeiten zu "
    "k\xF6nnen!";
// Used only when the dictionary has no text for "TxCNFG301".
constexpr const char* kRestartText = "TxCNFG301 Das Programm wird beendet. Starten Sie es erneut, "
                                     "um ge\xE4nderte Konfiguration einzulesen!";

// The profile script through "qyf_call" with the argument's mode and rest and the default
// connection's data.
int RunProfileScript(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd,
                     const char* argument) {
    // Stands first, so that for other users neither the argument is substituted nor the connection
    // data read.
    if (!session.IsAdministrator())
        return kNoAdministrator;
    const CAutoCharPtr substituted(heap_text_failure_as_none(function.Substitute(wd, argument)));
    builtins::ProfileCallParts parts;
    builtins::SplitProfileArgument(substituted.text(), parts.mode, parts.rest);
    if (parts.mode.empty())
        return kNotRun;
    {
        // The block ends the connection object before the script is dispatched; from here on only
        // the strings in parts are used.
        const CVantrelConnection connection(&session, database::kDefaultConnectionName);
        parts.connectString = connection.GetConnectString().ToAnsi();
        parts.dbUser = connection.GetDBUser();
        parts.dbPassword = connection.GetDBPassword();
    }
    // Both guards must be named locals made before the dispatch: they live until its result is
    // there, so the masking covers the whole run of the script. The connect string can carry a
    // password of its own, hence the second guard.
    const ScopedSecret password(parts.dbPassword);
    const ScopedSecret connectPassword(base::ConnectStringPassword(parts.connectString));
    return session.DispatchFunction(wd, "qyf_call", builtins::ProfileCallArgument(parts).c_str(),
                                    "");
}

} // namespace

int CProfileManager_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    ISession* session = GetUser();
    if (session == nullptr)
        return kNotRun;
    // A call with a call-source keyword is answered here, before the environment or the mutex is
    // touched, and runs no script.
    if (pubfunc_callsource(text) >= 0)
        return session->IsAdministrator() ? 1 : 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    QELENV& environment = session->GetEnvironment();
    // Reset before each run, since a 1 left by an earlier call would otherwise close the view
    // again after a script that changed nothing.
    environment.put("ProfileManagerRetval=0");

    // Stays -1 when the editor is found running.
    int result = kNotRun;
    {
        // The block bounds the life of the mutex object: it is held while the script runs and
        // given up before the restart message and the closing of the view.
        platform::os::NamedMutex::Created how = platform::os::NamedMutex::Created::kFailed;
        // Without a mutex that can be made, nothing tells that the editor runs.
        const std::unique_ptr<platform::os::NamedMutex> editor =
            platform::os::NamedMutex::Create(session->GetProductInfo(kEditorMutexName), how);
        if (how == platform::os::NamedMutex::Created::kAlreadyExists)
            session->InfoMessageF("%s", builtins::DictionaryTextWith(
                                            *session, "#TxCNFG300", kEditorRunning,
                                            CProductIdentity::GetInstance()->GetProductName())
                                            .c_str());
        else
            result = RunProfileScript(*this, *session, wd, empty(argument) ? "Dialog" : argument);
    }
    // Checked on both paths; after the message about the running editor the value is normally
    // still the 0 from above, so nothing follows. The script's own result is returned either way.
    if (environment.getInt("ProfileManagerRetval", 0) == 1) {
        session->InfoMessageF(
            "%s", builtins::DictionaryText(*session, "TxCNFG301").value_or(kRestartText).c_str());
        session->UICloseArchive(wd != nullptr ? wd->getIView() : nullptr);
    }
    return result;
}

int CConfigurator_PubFunc::Execute(VTL_DB_WD*, const char*, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return kNotRun;
    // A named local, so that the value stays masked until CallPublic has returned; a temporary
    // would end with its own statement.
    const ScopedSecret password(session->GetEnvString("USERPW"));
    // The literal holds only references such as $(USERPW:t-), not the values themselves.
    return CallPublic(nullptr, "___Shell",
                      "ShellExecute( open '$(CONFIGTOOL:t)' '\"user=$(USERID:t-)\" "
                      "\"password=$(USERPW:t-)\" \"PRGPATH=$(PRGPATH:t-)\" "
                      "\"LANGPOSTFIX=$(LANGPOSTFIX:t-)\"')",
                      nullptr);
}
