// "___Break_Enum": the break of a running enumeration, asked of the client.
#include "functions/builtins/break_enum_func.h"

#include "base/text_scan.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"

#include <string>
#include <strings.h>

int CBreakEnum_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char* text) {
    constexpr int kNoClient = -1;
    ISession* session = GetUser();
    if (session == nullptr)
        return kNoClient;
    std::string word = empty(argument) ? "" : skipspace(argument);
    // The text counts only when the argument gave no word, and only its first nine characters are
    // compared, so more may follow them.
    if (word.empty() && text != nullptr && strncasecmp(skipspace(text), "CloseOnly", 9) == 0)
        word = "-CloseOnly";

    const IApplicationRole* role = GetApplicationRole();
    // With the job server running this branch returns before UICommand, so no dialog opens; a word
    // such as "-CloseOnly" leaves the flag as it was.
    if (role != nullptr && role->IsJobServerRunning()) {
        if (!word.empty())
            return 0;
        session->SetBreakEnum(1);
        return 1;
    }
    // Without a word the client gets an empty text, not null.
    const LONG answer =
        session->UICommand(nullptr, nullptr, nullptr, "ShowBreakEnumDialog", word.c_str());
    switch (answer) {
    case 1:
        session->SetBreakEnum(1);
        return 1;
    case 2:
        session->SetBreakEnum(0);
        return 2;
    case 5:
        return 0;
    default:
        return static_cast<int>(answer);
    }
}
