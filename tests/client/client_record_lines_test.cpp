// A record's values in the lines its document type and the shell make, attacked from outside as
// a user of the console client would, on both personalities: a name or file name written to
// change what the edit's line does runs nothing and writes nothing outside the installation; the
// edit answers -1 for what the line cannot carry and for a file name that leaves the documents
// folder, and a value with blanks or quotes is one word of the line.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

class ClientRecordLines : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_made = clienttest::MakeDemoDatabase(clienttest::kDemoPassword, GetParam());
        m_dir = clienttest::DemoDatabaseFolder();
        m_outside = fs::absolute("outside").string();
        fs::create_directory(m_outside);
    }
    ClientRun AsDemo(const std::vector<std::string>& args) {
        return clienttest::RunAsDemo(args, clienttest::kDemoPassword);
    }
    std::string Key(const std::string& name) {
        return clienttest::DemoElementKey(name, clienttest::kDemoPassword);
    }
    // Sets a field of the element by the database's own statement (the value as it is).
    void Set(const std::string& name, const std::string& field, const std::string& value) {
        std::string literal;
        for (const char c : value)
            literal += c == '\'' ? std::string("''") : std::string(1, c);
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        connection->Execute(CComBSTR(std::string_view("UPDATE ELEMENT SET " + field + " = '" +
                                                      literal + "' WHERE NAME = '" + name + "'")),
                            nullptr, adCmdText);
    }
    std::string Replaced(std::string text) const {
        const std::string mark = "<outside>";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), m_outside);
        return text;
    }

    tools::DatabaseSetupResult m_made;
    std::string m_dir;
    std::string m_outside;
};

TEST_P(ClientRecordLines, ARecordsValuesRunNothingInTheEditsLine) {
    struct Case {
        const char* field;
        const char* value;
        const char* result; // the edit's answer; null: either, as long as nothing runs
        const char* text;   // the document's text when it was made; null: none looked for
    };
    const Case kCases[] = {
        {"NAME", "Doc; system(touch <outside>/PWNED)", "-1", nullptr},
        {"NAME", "x); wr(<outside>/pwned2) owned; wr(documents/y) z", "-1", nullptr},
        {"NAME", "x) wr(<outside>/c) y", "-1", nullptr},
        {"NAME", "#(Call ___ErrLog CANARY) $(USERID)", nullptr, nullptr},
        {"NAME", "Bolt \"M8\"", "-1", nullptr},
        {"NAME", "it's (M8)", nullptr, nullptr},
        {"NAME", "line\nbreak", "-1", nullptr},
        {"FILE_NAME", "../../../outside4", "-1", nullptr},
        {"FILE_NAME", "<outside>/abs", "-1", nullptr},
        {"FILE_NAME", "doc5) wr(pwned5.txt", "-1", nullptr},
        {"FILE_NAME", "two words", nullptr, nullptr},
    };
    const std::string key = Key("Document demo");
    for (const Case& c : kCases) {
        const std::string value = Replaced(c.value);
        SCOPED_TRACE(std::string(c.field) + "=" + value);
        Set("Document demo", "NAME", "Document demo");
        Set("Document demo", "FILE_NAME", "");
        Set("Document demo", c.field, value);
        std::error_code ignored;
        fs::remove_all(m_dir + "/documents", ignored);
        const ClientRun run = AsDemo({"--key", key, "call", "___EditDocument", "0"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        if (c.result != nullptr) {
            EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                      std::string("___EditDocument -> ") + c.result)
                << Describe(run);
        }
        EXPECT_TRUE(fs::is_empty(m_outside)) << Describe(run);
        EXPECT_FALSE(fs::exists(m_dir + "/documents/y"));
        EXPECT_FALSE(fs::exists(fs::path(m_dir).parent_path() / "outside4.txt"));
        const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
        EXPECT_EQ(log.find("(99999)"), std::string::npos) << log;
        if (c.text != nullptr) {
            const std::string name = std::string(c.field) == "FILE_NAME" ? value : "documentdemo";
            EXPECT_EQ(testsupport::ReadFile(m_dir + "/documents/originals/" + name + ".txt"),
                      c.text);
        } else if (c.result != nullptr) {
            EXPECT_FALSE(fs::exists(m_dir + "/documents/originals")) << Describe(run);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ClientRecordLines, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Oracle" : "MSSql");
                         });

} // namespace
