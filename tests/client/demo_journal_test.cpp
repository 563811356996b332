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

// The lines of the section with that title, up to the next section.
std::string Section(const std::string& out, const std::string& title) {
    const size_t start = out.find("== " + title + " ==");
    if (start == std::string::npos)
        return "";
    const size_t end = out.find("\n== ", start + 1);
    return out.substr(start, end == std::string::npos ? end : end - start);
}

TEST(DemoJournal, TheClientIsToldOfTheUpdatedAndTheDeletedRecord) {
    const clienttest::ClientRun run = RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = Section(run.out, "Change journal");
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
