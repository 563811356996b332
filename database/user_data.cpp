// The user's data at login: the user's row of VIEW_USER, the active group's row of USER_GROUP
// and the user's group memberships become read-only session variables; the account's validity
// date is checked against today.
#include "database/connection_base.h"

#include "base/date_text.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/db_trace.h"
#include "interfaces/session.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_time.h"
#include "script/qelenv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Bit of the session's database trace flags that Traces tests before a statement is handed to
// DBTrace.
constexpr int kTraceUserData = 0x20;

bool Traces(ISession* session) {
    return session && (session->GetDBTraceFlags() & kTraceUserData);
}

// The text inside a '...' literal.
std::string Quoted(const std::string& text) {
    // The IDs go into the statements between single quotes, so a quote inside one, as in a'b,
    // would otherwise end the literal early.
    return platform::com::BstrToAnsi(
        CConnectionBase::ReplaceSingleQuotes(CComBSTR(std::string_view(text))));
}

// A value as the text of a session variable: texts as they are, dates as yyyymmdd, anything
// else (NULL, numbers) empty.
std::string ValueText(const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return platform::com::BstrToAnsi(value.bstrVal);
    // 31 December 2025 becomes 20251231. CheckAccountValidity later reads such a text back as a
    // number, so the digit order and the zero padding must stay.
    if (value.vt == VT_DATE) {
        SYSTEMTIME time{};
        if (!VariantTimeToSystemTime(value.date, &time))
            return "";
        char text[16];
        std::snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(time.wYear),
                      static_cast<unsigned>(time.wMonth), static_cast<unsigned>(time.wDay));
        return text;
    }
    return "";
}

// The column's text when it is neither NULL nor empty.
bool NonEmptyText(_Recordset* rows, const char16_t* column, std::string& text) {
    // The output text is overwritten even when the result is false. A column the row lacks raises
    // here, and the caller has to handle that.
    text = ValueText(rows->GetFields()->GetItem(CComVariant(column))->GetValue());
    return !text.empty();
}

_RecordsetPtr Run(_Connection* connection, const std::string& statement) {
    return connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
}

// Clearing the caller's pointer makes a second call harmless, so SetUserDataFromDB can call this
// wherever ReadUserData stopped.
void Close(_RecordsetPtr& rows) {
    try {
        if (rows && rows->GetState() == adStateOpen)
            rows->Close();
    } catch (...) {
        // The result set goes with its last reference.
    }
    rows = nullptr;
}

// Pairs a session variable with the column that fills it. The user's and the group's row share
// column names, so the _USER and _GROUP endings keep their values apart.
struct Published {
    const char* variable;
    const char16_t* column;
};

constexpr Published kUserColumns[] = {
    {"CHANGE_PWD", u"CHANGE_PWD"},          {"VALID_UNTIL_USER", u"VALID_UNTIL"},
    {"DENY_LOGIN_USER", u"DENY_LOGIN"},     {"FORCE_OFFICE_USER", u"FORCE_OFFICE"},
    {"ROOTVIEW_WEB_USER", u"ROOTVIEW_WEB"}, {"ENVIRONMENT_USER", u"ENVIRONMENT"},
};

constexpr Published kGroupColumns[] = {
    {"VALID_UNTIL_GROUP", u"VALID_UNTIL"},   {"DENY_LOGIN_GROUP", u"DENY_LOGIN"},
    {"FORCE_OFFICE_GROUP", u"FORCE_OFFICE"}, {"ROOTVIEW_WEB_GROUP", u"ROOTVIEW_WEB"},
    {"ENVIRONMENT_GROUP", u"ENVIRONMENT"},
};

// putReadonly gets the whole NAME=value text and the length of the name before the equals sign: 17
// for ADDITIONAL_GROUPS, 10 for ALL_GROUPS. A renamed variable needs its number changed too.
void PublishGroups(ISession* session, const std::string& groups) {
    const std::string additional = "ADDITIONAL_GROUPS=" + groups;
    session->GetEnvironment().putReadonly(additional.c_str(), 17);
    std::string all = groups;
    const std::string& active = session->GetActiveGroupRef();
    if (all.find(active) == std::string::npos) {
        // Groups "A.B" with active group "C" give "A.B.C"; an empty list gives just "C", without a
        // leading dot.
        if (!all.empty())
            all += ".";
        all += active;
    }
    const std::string allGroups = "ALL_GROUPS=" + all;
    session->GetEnvironment().putReadonly(allGroups.c_str(), 10);
}

// The steps of SetUserDataFromDB; the caller closes rows and handles failures.
void ReadUserData(CConnectionBase& entry, ISession* session, _Connection* connection,
                  _RecordsetPtr& rows) {
    std::string statement = "SELECT * FROM VIEW_USER WHERE UPPER(USERID)=UPPER('" +
                            Quoted(session->GetUserIDRef()) + "')";
    if (Traces(session))
        DBTrace(statement);
    rows = Run(connection, statement);
    if (!rows->GetEOF()) {
        std::string text;
        if (NonEmptyText(rows, u"NAME", text))
            session->SetFullUserName(platform::com::AnsiToWide(text).c_str());
        // This must come before the USER_GROUP query, which selects by the session's active group.
        // An empty column leaves the group the session already has.
        if (NonEmptyText(rows, u"GROUPID", text))
            session->SetActiveGroup(platform::com::AnsiToWide(text).c_str());
        for (const Published& p : kUserColumns)
            entry.PublishUserColumn(session, rows, p.variable, CComBSTR(p.column), nullptr);
    }
    Close(rows);

    statement = "SELECT * FROM USER_GROUP WHERE UPPER(GROUPID) = UPPER('" +
                Quoted(session->GetActiveGroupRef()) + "')";
    rows = Run(connection, statement);
    // Without a row for the active group, none of the _GROUP variables is set here.
    if (!rows->GetEOF()) {
        for (const Published& p : kGroupColumns)
            entry.PublishUserColumn(session, rows, p.variable, CComBSTR(p.column), nullptr);
    }
    Close(rows);

    statement = "SELECT VTL_USER.USERID,USER_GROUP.GROUPID FROM VTL_USER,USER_GROUP,XREF_USER "
                "WHERE XREF_USER.CHILD_QELKEY = USER_GROUP.QELKEY AND XREF_USER.PARENT_QELKEY "
                "= VTL_USER.QELKEY AND UPPER(VTL_USER.USERID) = UPPER('" +
                Quoted(session->GetUserIDRef()) + "')";
    if (Traces(session))
        DBTrace(statement);
    rows = Run(connection, statement);
    // Without a membership row PublishGroups is not called, so neither group list is set here.
    if (!rows->GetEOF()) {
        std::string groups;
        // The rows A, NULL, B give "A..B".
        for (bool first = true; !rows->GetEOF(); rows->MoveNext(), first = false) {
            // A NULL group keeps its separator.
            if (!first)
                groups += ".";
            std::string group;
            if (NonEmptyText(rows, u"GROUPID", group))
                groups += group;
        }
        PublishGroups(session, groups);
    }
    Close(rows);
}

} // namespace

// The steps publish as they go, so a failure part way returns E_FAIL but leaves the variables set
// before it in place.
HRESULT CConnectionBase::SetUserDataFromDB(ISession* session, _Connection* connection) {
    if (session == nullptr || connection == nullptr)
        return E_FAIL;
    // Declared outside the try block so that a result set still open when a step throws can be
    // closed after the handlers.
    _RecordsetPtr rows;
    try {
        ReadUserData(*this, session, connection, rows);
        return S_OK;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2040);
    } catch (...) {
        errplog(2040, "Unhandled Exception in CConnectionBase::SetUserDataFromDB");
    }
    Close(rows);
    return E_FAIL;
}

// The variable is set in every case, if need be with an empty value. The default replaces only a
// value that could not be read: a NULL column gives "NAME=" and not the default.
void CConnectionBase::PublishUserColumn(ISession* session, _Recordset* rows, const char* variable,
                                        BSTR column, const char* defaultText) {
    std::string text = std::string(variable) + "=";
    try {
        // When the read throws, nothing has been appended yet, so the handler adds the default
        // directly after the equals sign.
        text += ValueText(rows->GetFields()->GetItem(CComVariant(column))->GetValue());
    } catch (...) {
        // A column the row does not have gives the default.
        if (!empty(defaultText))
            text += defaultText;
    }
    session->GetEnvironment().putReadonly(text.c_str(), static_cast<int>(std::strlen(variable)));
}

// Relies on the variables SetUserDataFromDB publishes, so it has to run after it. Without a
// session there is nothing to check and the result is S_OK.
HRESULT CConnectionBase::CheckAccountValidity(ISession* session) {
    if (session == nullptr)
        return S_OK;
    char now[16];
    timestamp_now(now);
    // Cuts the timestamp to its first eight characters, the date, so that it compares with the
    // yyyymmdd limits.
    now[8] = '\0';
    const long today = std::atol(now);
    const QELENV& environment = session->GetEnvironment();
    long limit = environment.getLong("VALID_UNTIL_USER", 0);
    // The group's date counts only when the user has none; a user's own date wins even when it is
    // the later one.
    if (limit == 0)
        limit = environment.getLong("VALID_UNTIL_GROUP", 0);
    // The last valid day still passes: a limit of 20251231 is accepted on 20251231 and refused on
    // 20260101. A limit of 0 means no end date.
    if (limit != 0 && limit < today) {
        const std::string user = environment.get("USERID").value_or("");
        errplog(2047, "error: Account is not valid any more (%s -> valid until: %d)", user.c_str(),
                static_cast<int>(limit));
        return E_FAIL;
    }
    return S_OK;
}
