#pragma once
// Test support of the profile tests: a fresh database of either personality whose configuration
// table starts empty (the set-up tool's rows are removed), with rows of the configuration table's
// meta profiles and of the user tables, written with plain statements on an ADO connection of
// its own.

#include "platform/ado/connection.h"
#include "platform/com/com_bstr.h"
#include "support/database_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace cfgtest {

class ProfileTable {
public:
    explicit ProfileTable(bool oracle);

    std::string ConnectString() const { return m_db.ConnectString(); }
    CComBSTR ConnectBstr() const { return CComBSTR(std::string_view(ConnectString())); }
    static CComBSTR Table() { return CComBSTR(u"CONFIGURATION2"); }
    _Connection* connection() { return m_connection; }
    const std::string& DatabaseFile() const { return m_db.setup().database_file; }

    void Run(const std::string& statement);
    // A configuration row; the value "NULL" writes NULL. Its key.
    int Row(int profile, const std::string& type, const std::string& name, const std::string& value,
            double parent = 0.00001);
    // A tier (PROFILE = 0) ordered by orderText, and a registration (PROFILE = 1).
    void Tier(const std::string& name, const std::string& orderText) {
        Row(0, "A", name, orderText);
    }
    void Registration(const std::string& name, const std::string& number) {
        Row(1, "A", name, number);
    }
    // A user whose active group is groupId (made when missing); none for the empty text.
    void User(const std::string& userId, const std::string& groupId);
    // "NAME=VALUE" of every registration row, in name order.
    std::vector<std::string> Registrations();

private:
    testsupport::TestDatabase m_db;
    _ConnectionPtr m_connection;
    std::map<std::string, int> m_groups;
    int m_nextKey = 100000;
};

// The lines of "errlog.err" in the current directory that carry the code.
std::vector<std::string> LogLinesWithCode(int code);

} // namespace cfgtest
