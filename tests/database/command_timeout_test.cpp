#include "database/configuration_commands.h"
#include "database/operation_unit.h"
#include "database/vantrel_connection.h"
#include "platform/ado/ado_ptr.h"
#include "platform/ado/command.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::B;

// Keeps every ADO Command made while it is installed, to read back the time-out each was given.
class CommandWatch : public platform::ado::CreationWatch {
public:
    CommandWatch() : m_previous(platform::ado::WatchCreations(this)) {}
    ~CommandWatch() override { platform::ado::WatchCreations(m_previous); }
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    void Created(const char* progid, IUnknown* object) override {
        _Command* command = nullptr;
        if (std::string(progid).rfind("ADODB.Command", 0) == 0 &&
            SUCCEEDED(object->QueryInterface(_Command::kIid, reinterpret_cast<void**>(&command))))
            m_commands.emplace_back().Attach(command);
    }
    // The CommandTimeout of each command made so far.
    std::vector<LONG> Timeouts() const {
        std::vector<LONG> seconds;
        for (const _CommandPtr& command : m_commands)
            seconds.push_back(command->GetCommandTimeout());
        return seconds;
    }

private:
    platform::ado::CreationWatch* m_previous;
    std::vector<_CommandPtr> m_commands;
};

// A session on an Oracle (true) or MS SQL database whose ini sets a command time-out of 7
// seconds, with a handle connected under it.
class CommandTimeoutTest : public dbtest::SessionOnDatabase,
                           public testing::WithParamInterface<bool> {
protected:
    static constexpr LONG kConfigured = 7;

    CommandTimeoutTest() : SessionOnDatabase(GetParam()) {}
    void SetUp() override {
        SessionOnDatabase::SetUp();
        UseIni(IniText("COMMANDTIMEOUT=" + std::to_string(kConfigured) + "\n",
                       m_db.password().c_str()));
        m_entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
        m_entry->ReadConnectString(m_session.p);
        m_entry->ReadDBUserFromIni(m_session.p);
        m_handle = std::make_unique<CVantrelConnection>(m_session.p, 0);
        ASSERT_TRUE(m_handle->Reconnect());
        ASSERT_EQ(m_handle->GetADOConnection()->GetCommandTimeout(), kConfigured);
    }

    CConnectionBase* m_entry = nullptr;
    std::unique_ptr<CVantrelConnection> m_handle;
};

// Every command the connection layer makes for its own statements and procedures waits as long
// as the configured time-out says: a command's own default (30 s) would hold a key drawing, a
// password check or a configuration write under another program's lock to that, whatever the
// setting. Whether each call succeeds is beside the point here.
TEST_P(CommandTimeoutTest, EveryCommandMadeOnTheConnectionTakesTheConfiguredTimeout) {
    const bool oracle = GetParam();
    struct Case {
        const char* name;
        bool oracleOnly;
        std::function<void()> run;
    };
    const std::vector<Case> kCases = {
        {"connect and draw a key", false,
         [&] {
             CVantrelConnection handle(m_session.p, 0);
             if (handle.Reconnect())
                 (void)handle.GetNewQELKEY(nullptr);
         }},
        {"draw a key in an operation unit", false,
         [&] {
             COperationUnit unit(m_session.p, 0, 2004);
             CVantrelConnection handle(m_session.p, 0);
             if (unit.IsOpen() && handle.Reconnect())
                 (void)handle.GetNewQELKEY(nullptr);
         }},
        {"run a stored procedure call", true,
         [&] {
             CComBSTR result;
             (void)m_handle->ExecuteStoredProc(B("qel_part_structstl(x, 1, 0)"), result);
         }},
        {"run a statement with parameters", false,
         [&] {
             const CComVariant input(1L);
             (void)m_handle->ExecuteWithParameters(B("SELECT 1 FROM VTL_USER WHERE 1 = ?"),
                                                   adCmdText, &input, 1, nullptr);
         }},
        {"check a password", false,
         [&] {
             (void)m_entry->CheckPassword(m_session.p, m_handle->GetADOConnection(), B("nobody"),
                                          B("x"), false);
         }},
        {"prepare the configuration commands", false,
         [&] {
             const CComBSTR table(u"CONFIGURATION2");
             CInsertCommand insert(table);
             CSelectCommand select(table);
             CGenerateQelKeyCommand key;
             insert.Prepare(m_handle->GetADOConnection());
             select.Prepare(m_handle->GetADOConnection());
             key.Prepare(m_handle->GetADOConnection());
         }},
        {"change the database password", false,
         [&] {
             (void)m_entry->SetDBUserPassword(m_handle.get(), "dbpw.ini", m_db.login(),
                                              m_db.password(), m_db.password());
         }},
    };
    for (const Case& c : kCases) {
        if (c.oracleOnly && !oracle)
            continue;
        SCOPED_TRACE(c.name);
        CommandWatch watch;
        try {
            c.run();
        } catch (...) {
        }
        const std::vector<LONG> seconds = watch.Timeouts();
        EXPECT_FALSE(seconds.empty());
        EXPECT_EQ(seconds, std::vector<LONG>(seconds.size(), kConfigured));
    }
}

INSTANTIATE_TEST_SUITE_P(BothPersonalities, CommandTimeoutTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Oracle") : std::string("MsSql");
                         });

} // namespace
