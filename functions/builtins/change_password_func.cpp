// "___ChangePassWord": the client's password dialogs.
#include "functions/builtins/change_password_func.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "database/connection_factory.h"
#include "database/dictionary_format.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "interfaces/user_interaction.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

// Results decided here before a password dialog is opened; the dialog's own result is returned
// unchanged beside them.
constexpr int kBadArgument = -1;
constexpr int kNoPasswordFile = -2;
constexpr int kCancelled = -3;

// Message ids with the text shown when the dictionary has none.
constexpr const char* kNoFileText =
    "PWD5015 Das Datenbank-Kennwort kann nicht ge\xE4ndert werden, da die Datei dbpw.ini nicht "
    "gefunden wurde. Bitte wenden Sie sich an Ihren Systembetreuer.";
constexpr const char* kReadOnlyFileText =
    "PWD5016 Das Datenbank-Kennwort kann nicht ge\xE4ndert werden, da die Datei \"%s\" nicht "
    "gefunden wurde oder schreibgesch\xFCtzt ist. Bitte wenden Sie sich an Ihren "
    "Systembetreuer.";
constexpr const char* kChangeLabel = "PWD5001 Kennwort \xE4ndern";
constexpr const char* kCancelLabel = "QELS137 Abbrechen";

// The dictionary's text for the file message with the file name; the default text when the
// dictionary's text does not take one text.
std::string ReadOnlyFileMessage(ISession& session, const std::string& file) {
    // The dictionary's text is used as a format, so it must take exactly the one text passed
    // below. A translation with other placeholders would make the formatting read arguments that
    // were not given.
    std::string format = session.GetUtexText(kReadOnlyFileText);
    if (!database::TakesTexts(format, 1))
        format = kReadOnlyFileText;
    return base::FormatTextF(format.c_str(), file.c_str());
}

// The database password: the password file must take the new password, and no other client
// should be working while it changes.
int ChangeDatabasePassword(ISession& session) {
    IniFile* ini = session.GetIniFile();
    // No ini file, no entry and an empty entry all end the same way, with the message and -2.
    const char* configured = ini != nullptr ? ini->Get("_vtlusr_", "DBPassWwordFile") : nullptr;
    if (empty(configured)) {
        errplog(3780, "___ChangePassword(__DB__): Error: chould not find file \"dbpw.ini\" ");
        session.InfoMessageF("%s", session.GetUtexText(kNoFileText).c_str());
        return kNoPasswordFile;
    }
    // Copied, so that the name no longer depends on the pointer the ini file handed out.
    const std::string file = configured;
    // The write check fails for a missing file as well as for a protected one, which is why the
    // log line and the message name both causes.
    if (platform::os::FileAccess(platform::os::NativePath(file.c_str()).c_str(), W_OK) != 0) {
        errplog(3780,
                "___ChangePassword(__DB__): Error: \"%s\" file not found or write access denied",
                file.c_str());
        session.InfoMessageF("%s", ReadOnlyFileMessage(session, file).c_str());
        return kNoPasswordFile;
    }
    CVantrelConnection connection(&session, database::kDefaultConnectionName);
    // The warning comes only after the file check, so nobody is asked to end other sessions for a
    // change that cannot be made anyway.
    if (connection.GetConnectedClientCount() > 0) {
        const std::string warning =
            "PWD5014 Achtung ! Beenden sie bitte alle sonstigen " + session.GetProductInfo(1) +
            "-Sitzungen, bevor Sie mit der \xC4nderung des Datenbank-Kennwortes fortfahren.";
        const LONG answer = session.UIAskQuestion(
            session.GetUtexText(kChangeLabel).c_str(), session.GetUtexText(kCancelLabel).c_str(),
            "", session.GetUtexText(warning.c_str()).c_str(), session.GetProductInfo(0).c_str());
        // Only the first button goes on. The cancel button and any other answer, such as an error
        // from the client, end with -3 before the dialog is requested.
        if (answer != UI_ASKQ_ENUM_1)
            return kCancelled;
    }
    return session.UICommand(nullptr, nullptr, nullptr, "ChangeDBPW", "");
}

} // namespace

// The argument is judged before the session is needed, so a wrong one is logged even without a
// client. With a valid argument and no client the result is also -1, but nothing is logged.
int CChangePW_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char*) {
    const char* word = skipspace(argument != nullptr ? argument : "");
    if (*word == '\0') {
        errplog(3781, "___ChangePassword; empty argument is invalid");
        return kBadArgument;
    }
    // Only the prefix is compared, so "__user__" and "__USER__x" both select the user's password.
    const bool user = strncasecmp(word, "__USER__", 8) == 0;
    const bool database = !user && strncasecmp(word, "__DB__", 6) == 0;
    ISession* session = GetUser();
    if (!user && !database) {
        errplog(3782, "___ChangePassword; Invalid argument \"%s\"", word);
        return kBadArgument;
    }
    if (session == nullptr)
        return kBadArgument;
    if (user)
        return session->UICommand(nullptr, nullptr, nullptr, "ChangeUserPW", "");
    return ChangeDatabasePassword(*session);
}
