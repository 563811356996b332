#pragma once
// Test support of the login tests: rows of the user tables (VTL_USER, USER_GROUP, XREF_USER)
// written and read with plain statements on an open ADO connection, keys counted from 1000.

#include "platform/ado/connection.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"

#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// A text as an SQL literal: quoted with doubled quotes, or NULL.
inline std::string Literal(const std::optional<std::string>& text) {
    if (!text)
        return "NULL";
    std::string quoted = "'";
    for (const char c : *text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

inline void Run(_Connection* connection, const std::string& statement) {
    connection->Execute(CComBSTR(std::string_view(statement)), nullptr,
                        adCmdText | adExecuteNoRecords);
}

// The first column of the first row as text; none for NULL or no row.
inline std::optional<std::string> Single(_Connection* connection, const std::string& query) {
    _RecordsetPtr rows = connection->Execute(CComBSTR(std::string_view(query)), nullptr, adCmdText);
    if (rows->GetEOF())
        return std::nullopt;
    CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return std::nullopt;
    value.ChangeType(VT_BSTR);
    return platform::com::BstrToAnsi(value.bstrVal);
}

class UserRows {
public:
    explicit UserRows(_Connection* connection) : m_connection(connection) {}

    // A group; its key.
    int AddGroup(const std::string& groupId, const std::string& columns = "",
                 const std::string& values = "") {
        const int key = m_next++;
        Run(m_connection, "INSERT INTO USER_GROUP (QELKEY, GROUPID" + columns + ") VALUES (" +
                              std::to_string(key) + ", " + Literal(groupId) + values + ")");
        return key;
    }
    // A user with the password column as given (none: NULL), the active group's key (0: none)
    // and further columns; its key.
    int AddUser(const std::string& userId, const std::optional<std::string>& password,
                int activeGroup = 0, const std::string& columns = "",
                const std::string& values = "") {
        const int key = m_next++;
        Run(m_connection, "INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP" + columns +
                              ") VALUES (" + std::to_string(key) + ", " + Literal(userId) + ", " +
                              Literal(password) + ", " +
                              (activeGroup ? std::to_string(activeGroup) : std::string("NULL")) +
                              values + ")");
        return key;
    }
    void AddMembership(int user, int group) {
        Run(m_connection, "INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) VALUES (" +
                              std::to_string(m_next++) + ", " + std::to_string(user) + ", " +
                              std::to_string(group) + ")");
    }
    std::optional<std::string> Password(const std::string& userId) {
        return Single(m_connection,
                      "SELECT PASSWORD FROM VTL_USER WHERE USERID = " + Literal(userId));
    }

private:
    _Connection* m_connection;
    int m_next = 1000;
};

} // namespace dbtest
