#pragma once
// Test support of "___ChangeStatus": the demo user logged in on a database of either personality
// (the parameter: Oracle when true) with the demo configuration, whose status model gains, in the
// session's own profile, the statuses "00002" (no way on), "00041" and "00042", reached from
// "00001" beside the demo's "00003" (its transition named "Release" here); elements of the demo
// folder in a given status; and calls of the function on them.

#include "functions/framework/framework_support.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace changestatustest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class ChangeStatusOnDatabase : public logintest::LoginOnDatabase {
protected:
    explicit ChangeStatusOnDatabase(bool oracle = false) : LoginOnDatabase(oracle) {}
    void SetUp() override {
        MakeDatabase(true);
        AddElement(5001, "00001");
        m_session = LogIn();
        ASSERT_NE(m_session.p, nullptr);
        ConfigureModel(*m_session);
        std::remove("errlog.err");
    }
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    // A new session of the demo user, logged in (null when the login fails).
    CComPtr<CVANTRELUser> LogIn(const std::string& options = "") {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        if (Login(*session, "DEMO", m_made.demo_password) != 0)
            return nullptr;
        return session;
    }
    // The test statuses and transitions, before the session's model is built.
    void ConfigureModel(CVANTRELUser& session) {
        const std::vector<std::pair<std::string, Attributes>> kParts = {
            {"00001/00003", {{"Name", "Release"}}},
            {"00002", {{"Name", "Checked"}}},
            {"00041", {{"Name", "Four one"}, {"Icon", "41.ico"}}},
            {"00042", {{"Name", "Four two"}}},
            {"00001/00041", {{"Name", "To 41"}, {"Command", "___Return_0"}}},
            {"00001/00042", {{"Name", "To 42"}, {"Command", "___Return_0"}}},
        };
        for (const auto& part : kParts)
            ASSERT_TRUE(testsupport::Unrecorded(session, [&](Configuration& configuration) {
                return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status",
                                                           part.first, part.second);
            })) << part.first;
    }
    // An element of the demo folder (a drawing) in the status, owned by the demo user.
    void AddElement(int key, const char* status, const std::string& owner = "demo",
                    long rights = 0x7 | 0x1 << 10 | 0x1 << 20) {
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, STATUSKEY) VALUES (" +
            std::to_string(key) + ", 'DEMO.DRAWING', 'Part " + std::to_string(key) + "', '" +
            owner + "', " + std::to_string(rights) + ", '" + status + "')");
    }
    // The element's stored status as another client sees it.
    std::string StoredStatus(int key = 5001) {
        return testsupport::QueryRows(Admin(), "SELECT STATUSKEY FROM ELEMENT WHERE QELKEY = " +
                                                   std::to_string(key));
    }
    // "___ChangeStatus" of the session on the element, in a new context.
    int Call(CVANTRELUser& session, int key, const char* argument, const char* text = nullptr) {
        CComPtr<IRecordBuffer> record =
            testsupport::StoredRecord(session, session.GetFolderByName("ELEMENT"), key);
        EXPECT_NE(record, nullptr) << key;
        VTL_DB_WD context;
        context.setCU(&session);
        context.setIRecordBuffer(record);
        return session.CallInternalFunction(&context, "___ChangeStatus", argument, text);
    }
    int Call(const char* argument, const char* text = nullptr) {
        return Call(*m_session, 5001, argument, text);
    }
    frameworktest::ProbeFunc& Probe(const char* name, int result = 0) {
        return frameworktest::AddProbe(*m_session->GetInternalFunctions(), name, 0, result);
    }
    // The messages the client was shown, in order.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& call : m_client->CallsOf("MessageBox"))
            texts.push_back(call.args[0]);
        return texts;
    }

    CComPtr<CVANTRELUser> m_session;
};

} // namespace changestatustest
