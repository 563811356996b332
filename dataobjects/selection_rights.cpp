// The read-rights clause of a selection's query and the switch that turns it on.
#include "dataobjects/vantrel_selection.h"

#include "database/vantrel_connection.h"
#include "dataobjects/selection_query.h"
#include "dataobjects/selection_switches.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "script/qelenv.h"

// Gathers the clause's parts from the session and the connection. A missing session or user id is
// thrown as a _com_error, not returned, so DoUpdate ends in its catch block before any query is
// opened.
std::u16string CVantrelSelection::BuildReadRightsWhere(ISession* session,
                                                       CVantrelConnection& connection,
                                                       bool withWorldGroup) {
    CComBSTR userId;
    if (session == nullptr || FAILED(session->GetEnv(CComBSTR(u"USERID"), &userId)) ||
        userId.Length() == 0)
        _com_issue_error(E_INVALIDARG);
    dataobjects::ReadRightsInput input;
    input.userId = userId.ToAnsi();
    // Without ALL_GROUPS the user has no group to list; an empty value is one empty group name.
    if (const std::optional<std::string> groups = session->GetEnvironment().get("ALL_GROUPS")) {
        // An engaged list, even one without entries, differs from no list at all, so it is created
        // before it is filled.
        input.groups.emplace();
        if (groups->empty())
            input.groups->push_back("");
        else
            session->GetAllGroupsList(*input.groups);
    }
    input.worldBit = connection.GetRightsBitCondition(20).ToAnsi();
    input.ownerBit = connection.GetRightsBitCondition(0).ToAnsi();
    input.groupBit = connection.GetRightsBitCondition(10).ToAnsi();
    input.withWorldGroup = withWorldGroup;
    input.ownerWithCase = dataobjects::IsOwnerCompareWithCase(session);
    return platform::com::AnsiToWide(dataobjects::BuildReadRightsClause(input));
}

bool CVantrelSelection::IsReadRightsCheckOn() {
    const CVantrelFolder* folder = GetFolderObject();
    // Without a folder the switch is asked with a null session. If that is the first request in
    // the process, no ini file is consulted, and the value found then stays for later selections
    // too.
    return dataobjects::IsReadRightsCheckOn(folder != nullptr ? folder->GetUser() : nullptr);
}
