// The demonstration's change-journal section, run as the client program runs it: the changes that
// another process makes to the records this session holds reach the client as notifications of
// those records, an update and a delete.
#include "client_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using clienttest::Describe;
using clienttest::RunClient;

TEST(DemoJournal, TheClientIsToldOfTheUpdatedAndTheDeletedRecord) {
    const clienttest::ClientRun run = RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Change journal");
    EXPECT_NE(section.find("updated DEMO_DOCUMENT 4711 and deleted DEMO_DOCUMENT 4712"),
              std::string::npos)
        << section;
    std::smatch updated;
    std::smatch deleted;
    ASSERT_TRUE(std::regex_search(
        section, updated, std::regex(R"(\[client\] action 3 on DEMO_DOCUMENT record (\d+))")))
        << section;
    ASSERT_TRUE(std::regex_search(
        section, deleted, std::regex(R"(\[client\] action 1 on DEMO_DOCUMENT record (\d+))")))
        << section;
    EXPECT_GT(std::stol(updated[1]), 0);
    EXPECT_GT(std::stol(deleted[1]), 0);
    EXPECT_NE(updated[1], deleted[1]) << "two records";
    EXPECT_EQ(section.find("action 10"), std::string::npos) << section;
}

} // namespace
