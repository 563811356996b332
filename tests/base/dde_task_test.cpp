#include "base/dde_task.h"

#include "base/ini_file.h"
#include "base/product_identity.h"
#include "helper_process.h"
#include "platform/com/com_bstr.h"
#include "platform/os/registry.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::ScriptedClient;
using testsupport::WriteFile;

// A session whose client command goes to the scripted client, as the session's UICommand does.
TaskSession SessionOf(ScriptedClient* client, IniFile* ini) {
    TaskSession session;
    session.ini = ini;
    if (client) {
        session.uiCommand = [client](const char* command, const char* argument) -> LONG {
            const CComBSTR commandText{std::string_view(command)};
            const CComBSTR argumentText{std::string_view(argument)};
            LONG result = -1;
            return FAILED(client->Command(nullptr, nullptr, nullptr, commandText, argumentText,
                                          &result))
                       ? -1
                       : result;
        };
    }
    return session;
}

void SetDefault(const std::string& path, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class TaskRunning : public testing::Test {
protected:
    void SetUp() override {
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        m_client = ScriptedClient::Create();
    }

    // Document classes: one complete in one verb, one from two verbs, a duplicate, a partial
    // one, and the names that are never read.
    void WriteClasses() {
        SetDefault(".txt\\shell\\open\\command", "ext.exe %1");
        SetDefault("*\\shell\\open\\command", "star.exe %1");
        SetDefault("KartoDoc\\shell\\open\\command",
                   "\"C:\\Program Files\\Karto\\karto.exe\" \"%1\"");
        SetDefault("KartoDoc\\shell\\open\\ddeexec\\Application", "KARTO");
        SetDefault("KartoDoc\\shell\\open\\ddeexec\\Topic", "system");
        SetDefault("SplitDoc\\shell\\open\\command", " split.exe  %1");
        SetDefault("SplitDoc\\shell\\print\\ddeexec\\Application", "SPLIT");
        SetDefault("SplitDoc\\shell\\print\\ddeexec\\Topic", "print");
        SetDefault("KartoDoc2\\shell\\edit\\command", "C:/Karto/KARTO.EXE");
        SetDefault("KartoDoc2\\shell\\edit\\ddeexec\\Application", "karto");
        SetDefault("KartoDoc2\\shell\\edit\\ddeexec\\Topic", "System");
        SetDefault("PartialDoc\\shell\\open\\command", "lonely.exe");
    }

    CComPtr<ScriptedClient> m_client;
};

TEST_F(TaskRunning, AsksTheClientForDdeServices) {
    const TaskSession session = SessionOf(m_client, nullptr);
    struct Case {
        const char* task;
        LONG answer;
        const char* argument; // null: the client is not asked
        int want;
    };
    const Case kCases[] = {
        {"DDE:Service", 1, "'Service' 'System'", 1},
        {"dde: \"My Service\" 'topic x'", 1, "'My Service' 'topic x'", 1},
        {"dde:Service", 2, "'Service' 'System'", 0}, // only 1 counts
        {"dde:", 1, nullptr, 0},
        {"", 1, nullptr, 0},
        {"tit:*", 1, nullptr, 0}, // no windows here
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.task);
        m_client->ClearCalls();
        if (c.argument)
            m_client->ScriptNumber("Command", c.answer);
        EXPECT_EQ(task_running(&session, c.task), c.want);
        const auto calls = m_client->CallsOf("Command");
        ASSERT_EQ(calls.size(), c.argument ? 1u : 0u);
        if (c.argument) {
            EXPECT_EQ(calls[0].args, (std::vector<std::string>{"DDEServExist", c.argument}));
            EXPECT_EQ(calls[0].objects, (std::vector<const void*>{nullptr, nullptr, nullptr}));
        }
    }
    const TaskSession noClient = SessionOf(nullptr, nullptr);
    EXPECT_EQ(task_running(&noClient, "dde:Service"), 0);
    EXPECT_EQ(task_running(nullptr, "dde:Service"), 0);
    EXPECT_EQ(task_running(&session, nullptr), 0);
}

TEST_F(TaskRunning, FindsExecutablesInTheProcessList) {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0x2B);
    WriteClasses();
    const TaskSession session = SessionOf(m_client, nullptr);
    const std::string helper = testhelper::UniqueHelper("task");
    const std::string name = std::filesystem::path(helper).filename().string();
    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 30000);
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(info.dwProcessId), name));

    EXPECT_EQ(task_running(&session, name.c_str()), 1);
    EXPECT_EQ(task_running(&session, ("EXE: C:\\bin\\" + name + " ").c_str()), 1);
    EXPECT_EQ(task_running(&session, ("exe:" + helper).c_str()), 1);
    EXPECT_EQ(task_running(&session, "exe:karto.exe"), 0);
    // With the process list readable the DDE table is never built.
    EXPECT_TRUE(m_client->Calls().empty());
    EXPECT_FALSE(std::filesystem::exists("progdde.log"));
    TerminateProcess(info.hProcess, 255);
    CloseHandle(info.hProcess);
}

TEST_F(TaskRunning, BuildsTheDdeTableFromRegistryAndIni) {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0x2B);
    WriteClasses();
    WriteFile("vantrel.ini", "[NT taskrunning]\n"
                             "krtx.exe='Custom.dde' 'topic'\n"
                             "partial.exe='OnlyService'\n"
                             "KARTO.exe=KARTO system\n");
    IniFile ini("vantrel.ini", 1);
    const TaskSession session = SessionOf(m_client, &ini);
    DdeTaskTable table;

    EXPECT_EQ(dde_exe_running(&table, &session, "~~~.~~~"), 0);
    EXPECT_EQ(ReadFile("~~~~~~.txt"), "karto.exe: Service=\"KARTO\"; Topic=\"system\"\n"
                                      "split.exe: Service=\"SPLIT\"; Topic=\"print\"\n"
                                      "krtx.exe: Service=\"Custom.dde\"; Topic=\"topic\"\n"
                                      "kxvq.exe: Service=\"Kartovex LT.DDE\"; Topic=\"system\"\n"
                                      "solidane.exe: Service=\"Solidane\"; Topic=\"system\"\n");
    // The built-in rows were put into the loaded ini; the section's own row stays.
    EXPECT_STREQ(ini.Get("NT taskrunning", "solidane.exe"), "'Solidane' 'system'");
    EXPECT_STREQ(ini.Get("NT taskrunning", "krtx.exe"), "'Custom.dde' 'topic'");

    const std::string log = ReadFile("progdde.log");
    for (const char* line : {
             "============== Start log =================\n",
             "\nKartoDoc\\shell : \n",
             "\n        KartoDoc\\shell\\open\\command : \"C:\\Program Files\\Karto\\karto.exe\" "
             "\"%1\"\n",
             "\n        KartoDoc\\shell\\open\\ddeexec\\Topic : Exe=\"karto.exe\"; Service=\"?\"; "
             "Topic=\"?\"; system\n",
             "\n    new : Exe=\"karto.exe\"; Service=\"KARTO\"; Topic=\"system\"; \n",
             "\n    2nd ignored : Exe=\"KARTO.EXE\"; Service=\"karto\"; Topic=\"System\"; \n",
             "\n    partial ignored : Exe=\"lonely.exe\"; Service=\"?\"; Topic=\"?\"; \n",
             "\nini : Exe=\"krtx.exe\"; Service=\"Custom.dde\"; Topic=\"topic\"; \n",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("ext.exe"), std::string::npos);
    EXPECT_EQ(log.find("star.exe"), std::string::npos);
    EXPECT_EQ(log.find("partial.exe"), std::string::npos);
    EXPECT_EQ(log.rfind("============== Start log", std::string::npos), 0u);

    // A lookup asks the DDE service of the executable; the table is built only once.
    m_client->ScriptNumber("Command", 0);
    m_client->ScriptNumber("Command", 1);
    EXPECT_EQ(dde_exe_running(&table, &session, "SPLIT.EXE"), 0);
    EXPECT_EQ(dde_exe_running(&table, &session, "krtx.exe"), 1);
    EXPECT_EQ(dde_exe_running(&table, &session, "unknown.exe"), 0);
    const auto calls = m_client->CallsOf("Command");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1], "'SPLIT' 'print'");
    EXPECT_EQ(calls[1].args[1], "'Custom.dde' 'topic'");
    EXPECT_EQ(ReadFile("progdde.log"), log);
}

TEST_F(TaskRunning, WritesNoDdeLogWithoutAllItsBits) {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0x2A);
    WriteClasses();
    DdeTaskTable table;
    const TaskSession session = SessionOf(m_client, nullptr);
    EXPECT_EQ(dde_exe_running(&table, &session, "~~~.~~~"), 0);
    EXPECT_NE(ReadFile("~~~~~~.txt"), "");
    EXPECT_FALSE(std::filesystem::exists("progdde.log"));
}

} // namespace
