// "___FolderBar" and "___FolderStructure": the client's folder views.
#include "functions/builtins/folder_bar_funcs.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/session.h"

#include <cstdlib>

namespace {

constexpr int kRefused = -1;
constexpr int kHighestMode = 3;

using Show = LONG (ISession::*)(int);

// The member pointer picks the session call, so both functions share one check of call source and
// mode; the name serves the log line alone.
int ShowInMode(ISession* session, Show show, const char* name, const char* argument,
               const char* text) {
    if (session == nullptr)
        return kRefused;
    const int source = pubfunc_callsource(text);
    // A condition query is answered before the argument is looked at, so a bad or missing argument
    // cannot change the answer.
    if (source == kCallSourceCheckCond3)
        return (session->*show)(kHighestMode);
    if (source >= 0)
        return kRefused;
    // Text that is no number counts as 0, as no argument does.
    const long mode = argument != nullptr ? std::strtol(skipspace(argument), nullptr, 10) : 0;
    // The range is tested on the long, before the cast to int. strtol reads "2x" as 2; a number
    // too big for long comes back as its limit and is refused here.
    if (mode < 0 || mode > kHighestMode) {
        errplog(3120, "%s; Wrong argument %ld", name, mode);
        return kRefused;
    }
    return (session->*show)(static_cast<int>(mode));
}

} // namespace

int CFolderBar_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char* text) {
    return ShowInMode(GetUser(), &ISession::ShowFolderBar, "___FolderBar", argument, text);
}

int CFolderStruct_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char* text) {
    return ShowInMode(GetUser(), &ISession::ShowFolderStructure, "___FolderStructure", argument,
                      text);
}
