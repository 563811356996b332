// The user's environment beyond the login's variables: the statements the user administration
// keeps for the user and the group, and the raw dumps of the session's texts and configuration
// table, and one line of the database trace.
#include "session/vantrel_user.h"

#include "base/text_scan.h"
#include "base/utex_dic.h"
#include "configuration/configuration.h"
#include "database/db_trace.h"
#include "script/vtl_db_wd.h"
#include "session/user_administration_argument.h"

void CVANTRELUser::DumpUtexTexts(std::FILE* stream, int entries) const {
    utex_dump(stream, entries);
}

bool CVANTRELUser::DumpConfiguration(const char* fileName) {
    return m_configuration != nullptr && fileName != nullptr &&
           m_configuration->DumpTable(fileName);
}

void CVANTRELUser::LoadUserAdministrationEnvironment(const char* statements) {
    if (empty(statements))
        return;
    VTL_DB_WD context;
    context.setCU(this);
    const std::string argument = session::UserAdministrationForRelaArgument(m_userID, statements);
    // The statements are the administration's own; their errors are not the login's.
    DispatchFunction(&context, "___ForRela", argument.c_str(), "");
}

void DBTraceText(const char* text) {
    DBTrace(text ? text : "");
}
