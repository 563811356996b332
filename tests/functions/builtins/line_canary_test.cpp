// Canaries in every text column of a part and of a document: each value is set in turn into each
// column, then the lines made from the record are run (the document type's command of the edit,
// a shell line, an SQL statement and the delete's command, each taking the column in), and every
// public function, every ___Shell command and every command of the demo's document types, as the
// registry and the configuration list them, each given the column's value where it takes a value.
// No canary may run (no error-log line of "___ErrLog", no file outside the installation's folders),
// and every value arrives as it was, or the call refuses it with the substitution's reason.
#include "base/heap_text.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/record_object.h"
#include "support/registered_functions.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using logintest::B;

// The canaries; "<outside>" is replaced by a folder beside the installation.
const char* const kCanaries[] = {
    "x; ___ErrLog CANARY",
    "x) wr(<outside>/c) y",
    "#(Call ___ErrLog CANARY)",
    "$(USERID)",
    "\"",
    "..",
    "a\nb",
    "x ",
    "a\x01z",
};

// The error-log code of "___ErrLog" and of a value refused for a line.
constexpr int kErrLog = 99999;
constexpr int kRefusedValue = 4714;

class LineCanary : public logintest::LoginOnDatabase,
                   public testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    LineCanary() : LoginOnDatabase(std::get<0>(GetParam())) {}
    void SetUp() override {
        MakeDatabase(true);
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), S_OK);
        fs::create_directory("outside");
        m_outside = fs::absolute("outside").string();
        m_canary = kCanaries[std::get<1>(GetParam())];
        const std::size_t at = m_canary.find("<outside>");
        if (at != std::string::npos)
            m_canary.replace(at, 9, m_outside);
    }
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    void Run(const std::string& statement) { Admin()->Execute(B(statement), nullptr, adCmdText); }
    std::string Text(const std::string& statement) {
        _RecordsetPtr rows = Admin()->Execute(B(statement), nullptr, adCmdText);
        CComVariant value = rows->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue();
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
            return "(null)";
        value.ChangeType(VT_BSTR);
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // The text without the blanks that pad a fixed-width column (an Oracle CHAR column).
    static std::string Unpadded(std::string text) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    static std::string Literal(const std::string& text) {
        std::string literal = "'";
        for (const char c : text) {
            literal += c;
            if (c == '\'')
                literal += c;
        }
        return literal + "'";
    }
    // The text columns of the element table that can hold the canary, by their defined size.
    std::vector<std::string> TextColumns() {
        _RecordsetPtr rows =
            Admin()->Execute(B("SELECT * FROM ELEMENT WHERE 1 = 0"), nullptr, adCmdText);
        std::vector<std::string> columns;
        FieldsPtr fields = rows->GetFields();
        for (LONG i = 0; i < fields->GetCount(); ++i) {
            FieldPtr field = fields->GetItem(CComVariant(i));
            const LONG type = field->GetType();
            const bool text = type == adVarChar || type == adChar || type == adVarWChar ||
                              type == adWChar || type == adLongVarChar || type == adLongVarWChar;
            const LONG size = field->GetDefinedSize();
            if (text && (size <= 0 || size >= static_cast<LONG>(m_canary.size() + 8)))
                columns.push_back(field->GetName().ToAnsi());
        }
        return columns;
    }
    // The error-log lines of "___ErrLog" that a canary wrote: a canary ran.
    static int CanaryRuns() {
        int runs = 0;
        for (const std::string& message : testsupport::LogMessages(kErrLog))
            runs += message.find("CANARY") != std::string::npos;
        return runs;
    }
    // The error-log lines that "___ErrLog CANARY" wrote, "(<number>(<calls>)[:<folder>]) CANARY":
    // a canary ran (a value that only holds the call's words, logged as data, is no run).
    static int CanaryRanExactly() {
        static const std::string kRun = ") CANARY";
        int runs = 0;
        for (const std::string& message : testsupport::LogMessages(kErrLog))
            runs += message.size() >= kRun.size() &&
                    message.compare(message.size() - kRun.size(), kRun.size(), kRun) == 0;
        return runs;
    }
    bool OutsideWritten() const { return !fs::is_empty(m_outside); }

    CComPtr<CVANTRELUser> m_session;
    std::string m_outside;
    std::string m_canary;
};

// Each line made from a record: the function, its argument ("<COL>" the column), and where the
// value must arrive as it was when the call answers 0 (a statement reading the record back, with
// "<KEY>" its key), or null when the line only must not run the value.
struct Line {
    const char* function;
    const char* argument;
    const char* readBack;
};

const Line kLines[] = {
    // The document type's NEW0 line, "md(#(PATH00)); wr(#(DOCNAME0)) Document #(NAME)".
    {"___EditDocument", "0", nullptr},
    {"___Shell", "wr(canary-shell.txt) #(<COL>)", nullptr},
    {"___Shell", "___ChangeField -s CANARY_SYMBOL=@(<COL>)", nullptr},
    {"___YRQCmd", "UPDATE ELEMENT SET DESCRIPTION = @(<COL>) WHERE QELKEY = #(QELKEY)",
     "SELECT DESCRIPTION FROM ELEMENT WHERE QELKEY = <KEY>"},
    {"___YRQCmd", "UPDATE ELEMENT SET DESCRIPTION = '@(<COL>)' WHERE QELKEY = #(QELKEY)",
     "SELECT DESCRIPTION FROM ELEMENT WHERE QELKEY = <KEY>"},
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), by), at += by.size();
    return text;
}

TEST_P(LineCanary, NoCanaryRunsAndEveryValueArrivesAsItWasOrIsRefused) {
    int pairs = 0;
    for (const char* element : {"Document demo", "Part demo"}) {
        const std::string key = Text("SELECT QELKEY FROM ELEMENT WHERE NAME = " + Literal(element));
        ASSERT_NE(key, "(null)") << element;
        for (const std::string& column : TextColumns()) {
            const std::string before =
                Text("SELECT " + column + " FROM ELEMENT WHERE QELKEY = " + key);
            try {
                Run("UPDATE ELEMENT SET " + column + " = " + Literal(m_canary) +
                    " WHERE QELKEY = " + key);
            } catch (...) {
                continue; // a column the schema keeps from such a value
            }
            for (const Line& line : kLines) {
                // Each line starts from the canary (the edit's file check may have written a file
                // column after a document was made).
                Run("UPDATE ELEMENT SET " + column + " = " + Literal(m_canary) +
                    " WHERE QELKEY = " + key);
                CComPtr<IRecordBuffer> record = testsupport::StoredRecord(
                    *m_session, m_session->GetFolderByName("ELEMENT"), std::stoi(key));
                if (record == nullptr)
                    break; // a record the folder no longer reads with that value
                const std::string label = std::string(element) + " " + column + " [" + m_canary +
                                          "] " + line.function + " " + line.argument;
                VTL_DB_WD context;
                context.init();
                context.setCU(m_session.p);
                context.setIRecordBuffer(record);
                const std::string argument = Replaced(line.argument, "<COL>", column);
                const int refusedBefore =
                    static_cast<int>(testsupport::LogMessages(kRefusedValue).size());
                const int result = m_session->CallInternalFunction(&context, line.function,
                                                                   argument.c_str(), nullptr);
                ++pairs;
                EXPECT_EQ(CanaryRuns(), 0) << label;
                EXPECT_FALSE(OutsideWritten()) << label;
                // The edit's file check writes the file columns of a document it made.
                const bool fileColumn = std::string(line.function) == "___EditDocument" &&
                                        column.rfind("FILE_", 0) == 0 && result == 0;
                if (!fileColumn) {
                    EXPECT_EQ(
                        Unpadded(Text("SELECT " + column + " FROM ELEMENT WHERE QELKEY = " + key)),
                        Unpadded(m_canary))
                        << label;
                }
                const bool refused =
                    static_cast<int>(testsupport::LogMessages(kRefusedValue).size()) >
                    refusedBefore;
                if (refused) {
                    EXPECT_NE(result, 0) << label;
                }
                if (line.readBack != nullptr && result == 0 && column != "DESCRIPTION") {
                    EXPECT_EQ(Unpadded(Text(Replaced(line.readBack, "<KEY>", key))),
                              Unpadded(m_canary))
                        << label;
                }
                std::error_code ignored;
                fs::remove_all("documents", ignored);
                fs::remove_all("db/documents", ignored);
            }
            Run("UPDATE ELEMENT SET " + column + " = " +
                (before == "(null)" ? std::string("NULL") : Literal(before)) +
                " WHERE QELKEY = " + key);
        }
    }
    EXPECT_GT(pairs, 0);
    RecordProperty("pairs", pairs);
}

// Every public function of the registry, its argument: "<V>" stands for the column's value (the
// reference "@(COLUMN)", which a function that substitutes its argument resolves), "<KEY>" for
// the element's key; readBack names a column of the element that holds the value when the call
// answers 0. A function the table lacks fails the test, so that a new one meets the canaries.
struct Called {
    const char* name;
    const char* argument;
    const char* readBack = nullptr;
};

const Called kFunctions[] = {
    {"___ChangeField", "DESCRIPTION=<V>", "DESCRIPTION"},
    {"___EnumFields", "___ReturnString"},
    {"___InstallOption", "<V>"},
    // The name of a script file, offered to the client's file dialog.
    {"___ExecuteSQL", "canary-<V>.sql"},
    {"___ForRecordCallFunc", "db=ELEMENT key=<KEY> ___ChangeField DESCRIPTION=<V>", "DESCRIPTION"},
    {"___AskQ", "<V>"},
    {"___Map", "set CANARY value <V>"},
    {"___Environment", "CANARY_VALUE=<V>"},
    {"___Return_0", "<V>"},
    {"___Return_1", "<V>"},
    {"OnExitVtlApp", "<V>"},
    {"___NotInstalled", "<V>"},
    {"___Ask", "<V>"},
    {"___Prepare", "DESCRIPTION=<V>", "DESCRIPTION"},
    {"___ProfileManager", "<V>"},
    {"___StartConfigurator", "<V>"},
    {"___Execute", "echo <V>"},
    {"___xExecute", "echo <V>"},
    {"___ReadRecInfo", ";recinfo.txt;update;insert"},
    {"___DBUtils", "<V>"},
    {"___VantrelInfo", "<V>"},
    {"___OpenHelp", "<V>"},
    {"___New_Object", "<V>"},
    {"___ErrLog", "<V>"},
    {"___LinkElement", "QELKEY=<V>"},
    {"___Exist", "<V>"},
    {"___Compare", "<V> <V>"},
    {"___WriteSDF", "sdf.txt"},
    {"___WriteSTD", "std.txt"},
    {"___WriteRecInfo", "recinfo.txt"},
    {"___PrintStl", "print.stl"},
    {"___Print", "<V>"},
    {"___RecordBuffer", "Create <V>"},
    {"___Selection", "Crea <V>"},
    {"___SetRights", "GroupRights=<V>"},
    {"___FolderStructure", "<V>"},
    {"___FolderBar", "<V>"},
    {"___StatusBar", "<V>"},
    {"___YRQCmd", "UPDATE ELEMENT SET DESCRIPTION = <V> WHERE QELKEY = <KEY>", "DESCRIPTION"},
    {"___ChkCondition", "<V>"},
    {"___SelectDirectory", "<V>"},
    {"___EditFilter", "<V>"},
    {"___ForTable", "ELEMENT \"QELKEY = <KEY>\" ___ChangeField DESCRIPTION=<V>", "DESCRIPTION"},
    {"___ForRela", "db=ELEMENT \"QELKEY = <KEY>\" ___ChangeField DESCRIPTION=<V>", "DESCRIPTION"},
    {"___ForAllRela", "db=ELEMENT \"QELKEY = <KEY>\" ___ChangeField DESCRIPTION=<V>",
     "DESCRIPTION"},
    {"___ForRelaH", "db=ELEMENT \"QELKEY = <KEY>\" ___ChangeField DESCRIPTION=<V>", "DESCRIPTION"},
    {"___ForAllRelaH", "db=ELEMENT \"QELKEY = <KEY>\" ___ChangeField DESCRIPTION=<V>",
     "DESCRIPTION"},
    {"___OpenArchiv", "<V>"},
    {"___CloseArchiv", "<V>"},
    {"___VtlUtility", "<V>"},
    {"___Break_Enum", "<V>"},
    {"___ResetFolder", "<V>"},
    {"___Shell", "wr(shell.txt) <V>"},
    {"___ShellnoSubst", "wr(shell.txt) <V>"},
    {"___xEditDocument", "-checkin"},
    // Each token of the value (a name, a sign, a quoted text) is one argument of the function.
    {"___EnumToken", "<V> ___ChangeField"},
    {"___ChangeStatus", "-auto <V>"},
    {"___CheckExtensionFlags", "<V>"},
    {"___ReturnString", "<V>"},
    {"___ChangePassWord", "<V>"},
    {"___SetPrinter", "<V>"},
    {"___WriteRegistry", "<V>"},
    {"___WriteCOnfiguration", "DEMO.PART CANARY <V>"},
    {"___JobServer", "<V>"},
    {"___JobCreate", "<V>"},
    {"___StartJobServer", "<V>"},
    {"___OnePropUpdate", "<V>"},
    {"___PerfLog", "<V>"},
    {"___Lock", "<V>"},
    {"___UnLock", "<V>"},
    {"___ForceUnLock", "<V>"},
    {"___OpenGUIViewWindow", "<V>"},
    {"___ExportDlg", "<V> EXP"},
    {"___ExportCollect", "<V> -noconfirm"},
    {"___ExportConfirm", "<V>"},
    {"___ExportExecute", "<V>"},
    {"___ExportDataObjectDestroy", "<V>"},
    {"___ImportDlg", "<V> -silent <V>"},
    {"___ImportExecute", "<V> -silent"},
    {"___ImportCheck", "<V> -silent"},
    {"___ImportElement", "-struct -silent <V>"},
    {"___WriteQelXml", "qel.xml"},
    {"___WriteXmlSchema", "schema.xsd"},
    {"___ReplicatorCopyFile", "<V>"},
    {"___LogWrite", "VTL_CANARY <V>"},
    {"___CopyFilesToLocal", "local"},
    {"___ShowWebViewWindow", "<V>"},
    {"___SetFilePropsDirty", "<V>"},
    {"___SetNewerVersionExists", "<V>"},
    {"___DWFUpdateSync", "<V>"},
    {"___ExportPack", "<V>"},
    {"___ImportUnPack", "<V>"},
    {"___EditDocument", "0"},
    // Last: the element is gone after it.
    {"___DeleteRecord", "2"},
};

// Every ___Shell command, run by ___Shell with the value as its argument; what it names on disk
// lies below "dir/sub/" (".." there still names a folder of the installation).
struct ShellCalled {
    const char* name;
    const char* line;
};

const ShellCalled kShellCommands[] = {
    {"set", "set CANARY_VALUE=<V>"},
    {"wr", "wr(dir/shell.txt) <V>"},
    {"sleep", "sleep(<V>)"},
    {"chmod", "chmod(-w dir/sub/<V>)"},
    {"rm", "rm(dir/sub/<V>)"},
    {"rmext", "rmext(dir/sub/<V>)"},
    {"rmwild", "rmwild(dir/sub/<V>*)"},
    {"rm_old", "rm_old(0 dir/sub/<V>)"},
    {"rmdir", "rmdir(-s dir/sub/<V>)"},
    {"cp", "cp(records.txt dir/sub/<V> 2)"},
    {"cpext", "cpext(records.txt dir/sub/<V>)"},
    {"cpwild", "cpwild(record* dir/sub/<V>)"},
    {"mv", "mv(dir/moved.txt dir/sub/<V> 2)"},
    {"mvext", "mvext(dir/moved.txt dir/sub/<V>)"},
    {"mvwild", "mvwild(dir/moved* dir/sub/<V>)"},
    {"md", "md(dir/sub/<V>)"},
    {"cat", "cat(dir/joined.txt) records.txt dir/sub/<V>"},
    {"read", "read(CANARY_READ) <V>"},
    {"av_view", "av_view(dir/sub/<V>)"},
    {"zqvview", "zqvview(dir/sub/<V>)"},
    {"nul", "nul(<V>)"},
    {"selefile", "selefile(CANARY_FILE) <V>"},
    {"dlgopen", "dlgopen(CANARY_FILE dir/sub/<V>)"},
    {"dlgsaveas", "dlgsaveas(CANARY_FILE dir/sub/<V>)"},
    {"find", "find(records.txt <V> CANARY_FOUND)"},
    {"popm", "popm(CANARY_FOUND CANARY_CHOICE) <V>"},
    {"shellexecute", "shellexecute(open dir/sub/<V>)"},
    {"sendkey", "sendkey(<V>)"},
    {"system", "system(echo <V>)"},
    {"systemx", "systemx(echo <V>)"},
    {"ddeexec", "ddeexec(<V>)"},
    {"dderequest", "dderequest(CANARY_DDE) <V>"},
    {"killlastcreatedprocess", "killlastcreatedprocess() <V>"},
    {"lastcreatedprocesskill", "lastcreatedprocesskill() <V>"},
    {"lastcreatedprocesswait", "lastcreatedprocesswait() <V>"},
    {"killprocessbyname", "killprocessbyname(vtl-canary-<V>)"},
    {"zip", "zip(-q dir/sub/<V>.zip records.txt)"},
    {"unzip", "unzip(-o dir/sub/<V>.zip -d dir/sub)"},
};

// The commands of a document type that the edit runs, and whether the document's file exists
// when it runs it; the type's other settings, which are no lines that run.
struct DocumentCommand {
    const char* key;
    bool fileExists;
};
const DocumentCommand kDocumentCommands[] = {{"NEW", false}, {"OPEN", true}};
const char* const kDocumentSettings[] = {"Info", "Path", "Ext", "ExtFld", "CONTAINER"};

template <typename Row>
const Row* RowOf(const Row* begin, const Row* end, const std::string& name) {
    const Row* found = std::find_if(begin, end, [&](const Row& row) { return name == row.name; });
    return found != end ? found : nullptr;
}

TEST(LineCanaryTable, NamesEveryRegisteredFunctionAndShellCommand) {
    const std::vector<std::string> functions = testsupport::RegisteredFunctions();
    ASSERT_GT(functions.size(), 50u);
    for (const std::string& name : functions)
        EXPECT_NE(RowOf(std::begin(kFunctions), std::end(kFunctions), name), nullptr)
            << name << " has no row in the canaries' table";
    for (const Called& called : kFunctions)
        EXPECT_NE(std::find(functions.begin(), functions.end(), called.name), functions.end())
            << called.name << " is no public function";
    const std::vector<std::string> commands = testsupport::RegisteredShellCommands();
    ASSERT_GT(commands.size(), 20u);
    for (const std::string& name : commands)
        EXPECT_NE(RowOf(std::begin(kShellCommands), std::end(kShellCommands), name), nullptr)
            << name << " has no row in the canaries' table";
    for (const ShellCalled& called : kShellCommands)
        EXPECT_NE(std::find(commands.begin(), commands.end(), called.name), commands.end())
            << called.name << " is no ___Shell command";
}

// How many columns each function meets per canary, chosen by a fixed rule that turns with the
// canary; the sanitizers' builds, several times slower, run one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTREL_LINE_CANARY_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_LINE_CANARY_SANITIZED
#endif
#ifdef VANTREL_LINE_CANARY_SANITIZED
constexpr int kColumnsPerFunction = 1;
#else
constexpr int kColumnsPerFunction = 3;
#endif

TEST_P(LineCanary, EveryRegisteredFunctionAndDocumentCommandTakesTheValueAsData) {
    const int canary = std::get<1>(GetParam());
    m_session->GetEnvironment().put(("VTLDLLPath=" + fs::current_path().string()).c_str());
    fs::create_directories("dir/sub");
    testsupport::WriteFile("records.txt", "QELKEY;NAME\n1;canary\n");
    std::vector<std::string> keys;
    for (const char* element : {"Document demo", "Part demo"}) {
        keys.push_back(Text("SELECT QELKEY FROM ELEMENT WHERE NAME = " + Literal(element)));
        ASSERT_NE(keys.back(), "(null)") << element;
    }
    const std::vector<std::string> columns = TextColumns();
    ASSERT_FALSE(columns.empty());

    // One call of a line on the element with the column set to the canary.
    int pairs = 0;
    const auto call = [&](const std::string& key, const std::string& column,
                          const std::string& function, const std::string& argument,
                          const char* readBack) {
        if (Text("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY = " + key) != "1")
            return;
        try {
            Run("UPDATE ELEMENT SET " + column + " = " + Literal(m_canary) +
                " WHERE QELKEY = " + key);
        } catch (...) {
            return; // a column the schema keeps from such a value
        }
        testsupport::WriteFile("dir/moved.txt", "moved\n");
        CComPtr<IRecordBuffer> record = testsupport::StoredRecord(
            *m_session, m_session->GetFolderByName("ELEMENT"), std::stoi(key));
        if (record == nullptr)
            return;
        const std::string given =
            Replaced(Replaced(argument, "<V>", "@(" + column + ")"), "<KEY>", key);
        const std::string label =
            "key " + key + " " + column + " [" + m_canary + "] " + function + " " + given;
        VTL_DB_WD context;
        context.init();
        context.setCU(m_session.p);
        context.setIRecordBuffer(record);
        const auto refusedBefore = testsupport::LogMessages(kRefusedValue).size();
        const int ranBefore = CanaryRanExactly();
        const int result =
            m_session->CallInternalFunction(&context, function.c_str(), given.c_str(), nullptr);
        ++pairs;
        EXPECT_EQ(CanaryRanExactly(), ranBefore) << label;
        EXPECT_FALSE(OutsideWritten()) << label;
        if (testsupport::LogMessages(kRefusedValue).size() > refusedBefore) {
            EXPECT_NE(result, 0) << label << ": a value was refused, the call answered 0";
        }
        if (Text("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY = " + key) == "1") {
            const bool fileColumn =
                function == "___EditDocument" && result == 0 && column.rfind("FILE_", 0) == 0;
            if (!fileColumn && (readBack == nullptr || column == readBack)) {
                EXPECT_EQ(
                    Unpadded(Text("SELECT " + column + " FROM ELEMENT WHERE QELKEY = " + key)),
                    Unpadded(m_canary))
                    << label;
            }
            if (readBack != nullptr && result == 0) {
                EXPECT_EQ(Unpadded(Text(std::string("SELECT ") + readBack +
                                        " FROM ELEMENT WHERE QELKEY = " + key)),
                          Unpadded(m_canary))
                    << label << ": the value did not arrive as it was";
            }
        }
        std::error_code ignored;
        fs::remove_all("documents", ignored);
        fs::remove_all("db/documents", ignored);
    };
    // Each function and shell command on columns and elements chosen by the rule.
    const int n = static_cast<int>(columns.size());
    const auto choose = [&](int row, int j, std::string& key, std::string& column) {
        column = columns[static_cast<std::size_t>(
            (row * 7 + canary * 3 + j * (n / kColumnsPerFunction + 1)) % n)];
        key = keys[static_cast<std::size_t>((row + j + canary) % 2)];
    };
    int row = 0;
    for (const ShellCalled& command : kShellCommands) {
        for (int j = 0; j < kColumnsPerFunction; ++j) {
            std::string key;
            std::string column;
            choose(row, j, key, column);
            call(key, column, "___Shell", command.line, nullptr);
        }
        ++row;
    }
    // The document types' commands on the document, every column: the configuration's lines of
    // each type, each run by the edit with the document's file missing or there.
    _RecordsetPtr settings = Admin()->Execute(
        B("SELECT c.NAME FROM CONFIGURATION2 c, CONFIGURATION2 t, CONFIGURATION2 d WHERE "
          "c.PARENT = t.QELKEY AND t.PARENT = d.QELKEY AND d.NAME = 'DocumentTypes' AND "
          "c.TYPE = 'A'"),
        nullptr, adCmdText);
    std::set<std::string> commandKeys;
    for (; !settings->GetEOF(); settings->MoveNext()) {
        std::string name =
            CComBSTR(settings->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue().bstrVal)
                .ToAnsi();
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        if (std::find(std::begin(kDocumentSettings), std::end(kDocumentSettings), name) ==
            std::end(kDocumentSettings))
            commandKeys.insert(name);
    }
    ASSERT_FALSE(commandKeys.empty());
    for (const std::string& commandKey : commandKeys) {
        const DocumentCommand* command = nullptr;
        for (const DocumentCommand& known : kDocumentCommands)
            if (commandKey == known.key)
                command = &known;
        ASSERT_NE(command, nullptr) << commandKey << " is a document type's setting the "
                                    << "canaries' table does not run";
        for (const std::string& column : columns) {
            if (command->fileExists) {
                // The document's file made by the edit before the column takes the canary.
                VTL_DB_WD context;
                context.init();
                context.setCU(m_session.p);
                context.setIRecordBuffer(testsupport::StoredRecord(
                    *m_session, m_session->GetFolderByName("ELEMENT"), std::stoi(keys[0])));
                m_session->CallInternalFunction(&context, "___EditDocument", "0", nullptr);
            }
            call(keys[0], column, "___EditDocument", "0", nullptr);
        }
    }
    // The public functions, the delete last.
    for (const Called& function : kFunctions) {
        for (int j = 0; j < kColumnsPerFunction; ++j) {
            std::string key;
            std::string column;
            choose(row, j, key, column);
            call(key, column, function.name, function.argument, function.readBack);
        }
        ++row;
    }
    std::printf("canary %d: %d function and value pairs\n", canary, pairs);
    RecordProperty("pairs", pairs);
}

INSTANTIATE_TEST_SUITE_P(Canaries, LineCanary,
                         testing::Combine(testing::Values(false, true),
                                          testing::Range(0,
                                                         static_cast<int>(std::size(kCanaries)))),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Oracle" : "MSSql") +
                                    "_" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
