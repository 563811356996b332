// The console client and login tokens: a token of "#(AutologinID)" in VANTREL_AUTOLOGIN logs its
// user in, changed or as a restart token it does not, and no token is taken as a start option;
// and a copy of the client with the test OEM module beside it shows the module on login.
#include "client_program.h"

#include "support/oem_module_copy.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunClient;

class ClientTokens : public clienttest::DemoDatabaseTest {
protected:
    // A token of the demo user, as "#(AutologinID)" gives it.
    std::string Token() {
        const ClientRun run = AsDemo({"subst", "#(AutologinID)"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out.rfind("CCRY", 0), 0u) << Describe(run);
        return run.out.substr(0, run.out.find('\n'));
    }
    // The demo user's login with the token in the variable and no password source.
    static ClientRun LoginWith(const char* variable, const std::string& token) {
        return RunClient({{"--dir", clienttest::DemoDatabaseFolder(), "--user", "demo", "login"},
                          "",
                          {{variable, token}}});
    }
};

TEST_F(ClientTokens, ATokenInTheEnvironmentLogsItsUserIn) {
    const std::string token = Token();
    std::string changed = token;
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* variable;
        std::string token;
        int status;
    };
    const Case kCases[] = {
        {"VANTREL_AUTOLOGIN", token, 0},
        {"VANTREL_AUTOLOGIN", changed, 1},
        {"VANTREL_RESTART", token, 1},
    };
    for (const Case& c : kCases) {
        const ClientRun run = LoginWith(c.variable, c.token);
        EXPECT_EQ(run.status, c.status) << c.variable << "\n" << Describe(run);
        if (c.status == 0) {
            EXPECT_NE(run.out.find("user id:      demo\n"), std::string::npos) << Describe(run);
        }
        EXPECT_EQ((run.out + run.err).find(token.substr(4, 40)), std::string::npos)
            << Describe(run);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (entry.is_regular_file() && entry.path().filename() != "client.out") {
            EXPECT_EQ(testsupport::ReadFile(entry.path().string()).find(token), std::string::npos)
                << entry.path();
        }
    }
}

TEST_F(ClientTokens, NoTokenIsTakenAsAStartOption) {
    for (const char* word : {"-autologin=CCRY00", "-RESTART=CCRY00", "'-restart=CCRY00'"}) {
        const ClientRun run = RunClient(
            {{"--dir", clienttest::DemoDatabaseFolder(), "--user", "demo", "login", "--", word}});
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_NE(run.err.find("set VANTREL_AUTOLOGIN or VANTREL_RESTART"), std::string::npos)
            << Describe(run);
    }
}

TEST_F(ClientTokens, AClientWithTheOemModuleBesideItShowsTheModule) {
    namespace fs = std::filesystem;
    const fs::path program = fs::absolute("copy/vantrel");
    const std::string module = testsupport::PlaceOemModule("copy");
    fs::copy_file(clienttest::ClientProgram(), program);
    const std::string library =
        (fs::path(clienttest::ClientProgram()).parent_path().parent_path() / "libvantrel.so")
            .string();
    clienttest::ClientCall call({"--module", library, "--dir", clienttest::DemoDatabaseFolder(),
                                 "--user", "demo", "--password-stdin", "login"},
                                std::string(kDemoPassword) + "\n");
    call.program = program.string();
    const ClientRun run = RunClient(call);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE(run.out.find("OEM module: " + module + "\n"), std::string::npos) << Describe(run);
    const ClientRun plain = AsDemo({"login"});
    EXPECT_EQ(plain.status, 0) << Describe(plain);
    EXPECT_EQ(plain.out.find("OEM module"), std::string::npos) << Describe(plain);
}

} // namespace
