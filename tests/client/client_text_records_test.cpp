// The console client's calls of the text record functions, run as a program against a fresh
// demo database: the drawing "Text demo" written as a RecInfo file, its description changed in
// the file and read back, a CDF line of its name and type, and the STD lines of the folder.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;
using testsupport::ReadFile;

class ClientTextRecordsTest : public clienttest::DemoDatabaseTest {
protected:
    static std::string FirstLine(const ClientRun& run) {
        return run.out.substr(0, run.out.find('\n'));
    }
};

TEST_F(ClientTextRecordsTest, WrittenChangedAndReadBack) {
    const std::string key = clienttest::DemoElementKey("Text demo", kDemoPassword);
    ClientRun run = AsDemo({"--key", key, "call", "___WriteRecInfo", "text-demo.rec -o -one"});
    EXPECT_EQ(FirstLine(run), "___WriteRecInfo -> 0") << Describe(run);
    std::string file = ReadFile(m_dir + "/text-demo.rec");
    EXPECT_NE(file.find("\r\nNAME=Text demo\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nDESCRIPTION=A drawing written as text records\r\n"), std::string::npos)
        << file;
    EXPECT_EQ(file.substr(file.size() - 9), "\r\n;\r\n;;\r\n") << file;
    EXPECT_NE(file.find("\r\nRIGHTS=1049607\r\n"), std::string::npos) << file;
    for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
        ASSERT_EQ(file[at - 1], '\r') << "a line without CR at " << at;

    const std::string old = "DESCRIPTION=A drawing written as text records";
    file.replace(file.find(old), old.size(), "DESCRIPTION=changed in its RecInfo file");
    testsupport::WriteFile(m_dir + "/text-demo.rec", file);
    run = AsDemo({"--key", key, "call", "___ReadRecInfo", ";text-demo.rec;1;0"});
    EXPECT_EQ(FirstLine(run), "___ReadRecInfo -> 0") << Describe(run);
    run = AsDemo({"select", "ELEMENT"});
    EXPECT_NE(run.out.find("changed in its RecInfo file"), std::string::npos) << Describe(run);

    run =
        AsDemo({"--key", key, "call", "___WriteSDF", "text-demo.cdf -o -one cdf NAME,ENTITY_TYPE"});
    EXPECT_EQ(FirstLine(run), "___WriteSDF -> 0") << Describe(run);
    EXPECT_EQ(ReadFile(m_dir + "/text-demo.cdf"), "'Text demo','DEMO.DRAWING'\r\n");

    run = AsDemo({"--key", key, "call", "___WriteSTD", "element.std -o"});
    EXPECT_EQ(FirstLine(run), "___WriteSTD -> 0") << Describe(run);
    EXPECT_NE(ReadFile(m_dir + "/element.std").find("\r\nNAME       C 80 0\r\n"), std::string::npos)
        << ReadFile(m_dir + "/element.std");
}

} // namespace
