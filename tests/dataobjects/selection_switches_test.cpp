// The read-rights switches of the selections: read once per process from the [PATH] entries of
// the session's ini file, else from the process environment; start options and session
// variables do not reach them.
#include "base/ini_file.h"
#include "dataobjects/selection_switches.h"
#include "dataobjects/selection_test_support.h"

#include <cstdlib>

namespace {

using selectiontest::SelectionOnDatabase;

TEST(SelectionSwitch, IniEntryBeforeEnvironmentBeforeDefault) {
    struct Case {
        const char* ini; // the [PATH] entry, none when null
        const char* env; // the process variable, none when null
        long want;
    } const kCases[] = {
        {"0", "1", 0},   {nullptr, "0", 0}, {nullptr, nullptr, 7}, {" 3 ", nullptr, 3},
        {"yes", "2", 2}, {"", nullptr, 7},  {nullptr, "off", 7},   {"-1", nullptr, -1},
    };
    for (const Case& c : kCases) {
        testsupport::WriteFile("switch.ini", "[CONNECT]\nX=1\n");
        IniFile ini("switch.ini", 1);
        if (c.ini != nullptr)
            ini.Set("PATH", "SelectionSwitchProbe", c.ini);
        if (c.env != nullptr)
            setenv("SelectionSwitchProbe", c.env, 1);
        else
            unsetenv("SelectionSwitchProbe");
        EXPECT_EQ(dataobjects::ReadSelectionSwitch(&ini, "SelectionSwitchProbe", 7), c.want)
            << (c.ini ? c.ini : "(none)") << " / " << (c.env ? c.env : "(none)");
    }
    unsetenv("SelectionSwitchProbe");
    EXPECT_EQ(dataobjects::ReadSelectionSwitch(nullptr, "SelectionSwitchProbe", 5), 5);
}

class SelectionSwitches : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        AddDocuments();
    }
    // Writes the [PATH] entry into the database's ini, which the next login reads.
    void SetIniSwitch(const char* name, const char* value) {
        IniFile ini(m_made.ini_file.c_str());
        ASSERT_EQ(ini.Set("PATH", name, value), 0);
        ASSERT_EQ(ini.Close(), 0);
    }
    // What ANNA of group TECH reads, with the text sent.
    std::string ReadAsAnna(std::string& executed) {
        TraceQueries();
        ActAs("anna", "TECH");
        CComPtr<IVantrelSelection> selection = NewSelection();
        EXPECT_EQ(selection->DoUpdate(), S_OK);
        executed = LastExecuted();
        return SortValues(selection);
    }
};

TEST_P(SelectionSwitches, IniEntryTurnsTheCheckOff) {
    SetIniSwitch("CheckReadRights", "0");
    LogIn();
    std::string executed;
    EXPECT_EQ(ReadAsAnna(executed), "t1,t2,t3,t4,t5,t6,t7");
    EXPECT_EQ(executed.find(" e WHERE"), std::string::npos) << executed;
}

TEST_P(SelectionSwitches, IniEntryComparesOwnersWithCase) {
    SetIniSwitch("CheckOwnerWithCase", "1");
    LogIn();
    std::string executed;
    ReadAsAnna(executed);
    EXPECT_NE(executed.find(" OR( ( e.OWNER = 'anna' ) AND ("), std::string::npos) << executed;
}

TEST_P(SelectionSwitches, SessionVariablesChangeNothing) {
    LogIn("-DCheckReadRights=0 -DCheckOwnerWithCase=1");
    ASSERT_EQ(m_session->SetEnv(CComBSTR(u"CheckReadRights"), CComBSTR(u"0")), S_OK);
    std::string executed;
    EXPECT_EQ(ReadAsAnna(executed), "t1,t3,t5,t7");
    EXPECT_NE(executed.find("UPPER(e.OWNER) = UPPER('anna')"), std::string::npos) << executed;
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionSwitches, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
