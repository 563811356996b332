// The demonstration's sessions name their database folder as the installation folder, where they
// find the shipped texts: a refused login and every other message show texts, never text ids
// ("#Tx...") or the mark of a missing dictionary.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoTexts, MessagesShowTheShippedTexts) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    for (const char* id : {"?Tx", "#Tx"})
        EXPECT_EQ(run.out.find(id), std::string::npos) << id << "\n" << run.out;
    const std::string login = clienttest::DemoSection(run.out, "Login");
    EXPECT_NE(login.find("[client] Anmeldung - "), std::string::npos) << login;
    EXPECT_NE(login.find("Die Anmeldung ist fehlgeschlagen"), std::string::npos) << login;
    EXPECT_EQ(login.find("GUI14"), std::string::npos) << login;
}

} // namespace
