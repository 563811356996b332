#pragma once
// ChangeStatusArgs: the state of one "___ChangeStatus" call: the transitions that apply to the
// record from its current status, the options of the argument, the choice among them and its run.
// It raises the function's nesting counter while it lives and, when its run saved them, gives
// _ChangeStatusID and _ChangeStatusUID back their values when it goes, also when a command
// threw. Lives on the stack of one call, on the session's thread.

#include "jobs/change_status_def_list.h"

#include <cstdint>
#include <string>

class STATUS;
struct ISession;
struct VTL_DB_WD;

class ChangeStatusArgs {
public:
    // The list is selected before the counter is raised; unknown words are logged (3449).
    ChangeStatusArgs(ISession& session, STATUS& status, VTL_DB_WD* context, const char* argument,
                     const char* text, int& nesting);
    ~ChangeStatusArgs();
    ChangeStatusArgs(const ChangeStatusArgs&) = delete;
    ChangeStatusArgs& operator=(const ChangeStatusArgs&) = delete;

    // Chooses the transition: 0 chosen; -10 none applies or fits under "-auto"; -20 the dialog
    // chose nothing; -30 an unknown preset id in a nested silent call. Writes the result
    // variables when a result name is known.
    int SelectTarget();
    // The choice dialog with the start index preselected (none when it is below 0, the list then
    // starts at its first entry): the chosen index, negative for none.
    int AskTarget(int start);
    // Runs the chosen transition: its result; the chosen index + 1 with "-sele"; -1 when nothing
    // is chosen.
    int Run();

private:
    void Put(const std::string& name, const std::string& value);
    void Show(const std::string& message);

    bool m_automatic = false;
    bool m_selectionOnly = false;
    bool m_silent = false;
    std::string m_resultName;
    std::int32_t m_presetId = 0;
    ChangeStatusDefList m_list;
    int m_chosen = -1;
    std::string m_targetName;
    int m_matchCount = 0;
    VTL_DB_WD* m_context;
    std::string m_question;
    std::string m_savedId;
    std::int32_t m_savedUid = 0;
    bool m_saved = false;
    int& m_nesting;
    ISession& m_session;
    STATUS& m_status;
};
