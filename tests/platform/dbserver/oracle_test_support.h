#pragma once
// The fixture of the Oracle personality's tests: a new Oracle database made by the set-up tool's
// library function (service "<folder>/VANTREL", login "vantrel"), opened through the ADO layer
// with a connect string as the Oracle dialect's entries use it.

#include "platform/ado/ado_test_support.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oracletest {

using namespace adotest;

class OracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = true;
        m_setup = tools::CreateDatabase(setup);
    }

    // The set-up's connect string with the login, and extra "key=value" pairs.
    std::string ConnectString(const std::string& extra = std::string()) const {
        return m_setup.connect_string + ";User ID=" + m_setup.login +
               ";Password=" + m_setup.password + (extra.empty() ? "" : ";" + extra);
    }

    _ConnectionPtr Connect(const std::string& extra = std::string()) const {
        return Open(ConnectString(extra));
    }

    static void Run(_ConnectionPtr& connection, const std::string& statement) {
        connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // The first column of every row, as texts ("(null)" for NULL).
    static std::vector<std::string> Column(_ConnectionPtr& connection,
                                           const std::string& statement) {
        std::vector<std::string> rows;
        _RecordsetPtr rs = connection->Execute(B(statement), nullptr, adCmdText);
        for (; !rs->GetEOF(); rs->MoveNext()) {
            CComVariant value = rs->GetFields()->GetItem(CComVariant(0L))->GetValue();
            if (value.vt == VT_NULL) {
                rows.emplace_back("(null)");
                continue;
            }
            value.ChangeType(VT_BSTR);
            rows.push_back(A(value.bstrVal));
        }
        return rows;
    }

    testsupport::TempDir m_dir;
    tools::DatabaseSetupResult m_setup;
};

} // namespace oracletest
