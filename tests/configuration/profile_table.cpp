#include "profile_table.h"

#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "support/temp_dir.h"

#include <sstream>

namespace cfgtest {

namespace {

std::string Quoted(const std::string& text) {
    if (text == "NULL")
        return text;
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

} // namespace

ProfileTable::ProfileTable(bool oracle) : m_db(oracle) {
    m_connection.CreateInstance("ADODB.Connection");
    m_connection->Open(ConnectBstr(), CComBSTR(u""), CComBSTR(u""), adOptionUnspecified);
    // Without the set-up tool's rows: the tests write every tier, profile and element they use.
    Run("DELETE FROM CONFIGURATION2");
}

void ProfileTable::Run(const std::string& statement) {
    m_connection->Execute(CComBSTR(std::string_view(statement)), nullptr,
                          adCmdText | adExecuteNoRecords);
}

int ProfileTable::Row(int profile, const std::string& type, const std::string& name,
                      const std::string& value, double parent) {
    const int key = m_nextKey++;
    std::ostringstream statement;
    statement << "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) VALUES ("
              << key << ", " << profile << ", " << Quoted(type) << ", " << Quoted(name) << ", "
              << Quoted(value) << ", " << parent << ")";
    Run(statement.str());
    return key;
}

void ProfileTable::User(const std::string& userId, const std::string& groupId) {
    int group = 0;
    if (!groupId.empty()) {
        auto found = m_groups.find(groupId);
        if (found == m_groups.end()) {
            found = m_groups.emplace(groupId, m_nextKey++).first;
            Run("INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (" +
                std::to_string(found->second) + ", " + Quoted(groupId) + ")");
        }
        group = found->second;
    }
    Run("INSERT INTO VTL_USER (QELKEY, USERID, ACTIVE_GROUP) VALUES (" +
        std::to_string(m_nextKey++) + ", " + Quoted(userId) + ", " +
        (group ? std::to_string(group) : std::string("NULL")) + ")");
}

std::vector<std::string> ProfileTable::Registrations() {
    std::vector<std::string> rows;
    _RecordsetPtr records = m_connection->Execute(
        CComBSTR(u"SELECT NAME, VALUE FROM CONFIGURATION2 WHERE PROFILE = 1 ORDER BY NAME"),
        nullptr, adCmdText);
    for (; !records->GetEOF(); records->MoveNext()) {
        std::string row;
        for (LONG i = 0; i < 2; ++i) {
            CComVariant value = records->GetFields()->GetItem(CComVariant(i))->GetValue();
            value.ChangeType(VT_BSTR);
            row += (i ? "=" : "") + platform::com::BstrToAnsi(value.bstrVal);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> LogLinesWithCode(int code) {
    std::vector<std::string> lines;
    std::istringstream log(testsupport::ReadFile("errlog.err"));
    const std::string tag = "(" + std::to_string(code) + ")";
    for (std::string line; std::getline(log, line);)
        if (line.find(tag) != std::string::npos)
            lines.push_back(line);
    return lines;
}

} // namespace cfgtest
