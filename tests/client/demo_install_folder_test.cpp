// The demonstration run from an installation folder whose name has capital letters (the build
// "MiXed/Build"): the menus, procedure files and plug-ins that the demo
// configuration names below the installation folder are found, and a login leaves no error.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::Describe;

// The file linked into the folder under its own name (copied where no link can be made).
void Place(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    fs::create_hard_link(file, folder / file.filename(), error);
    if (error)
        fs::copy_file(file, folder / file.filename());
}

// The client program, the module and what lies beside it in "MiXed/Build": the paths of the
// loaded files keep the folder's name (a link to a folder would be resolved).
ClientCall FromMixedCaseFolder(std::vector<std::string> args, std::string input = "") {
    const fs::path build = fs::path(clienttest::ClientProgram()).parent_path().parent_path();
    const fs::path folder = fs::current_path() / "MiXed/Build";
    if (!fs::exists(folder)) {
        fs::create_directories(folder / "client");
        for (const fs::directory_entry& entry : fs::directory_iterator(build)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".so" || extension == ".dll"))
                Place(entry.path(), folder);
        }
        Place(build / "client/vantrel", folder / "client");
        fs::create_directory_symlink(fs::canonical(build / "etc"), folder / "etc");
    }
    // The client program loads the module of the library path before its own build's.
    ClientCall call(std::move(args), std::move(input),
                    {{"LD_LIBRARY_PATH", folder.string()},
                     {"VANTREL_MODULE", (folder / "libvantrel.so").string()}});
    call.program = (folder / "client/vantrel").string();
    return call;
}

TEST(DemoInstallFolder, TheDemonstrationRunsFromAFolderWithCapitals) {
    const ClientRun run = clienttest::RunClient(FromMixedCaseFolder({"demo"}));
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string plugins = clienttest::DemoSection(run.out, "Plug-ins");
    EXPECT_NE(plugins.find("NetSampleLength(\"$(USERID)\") gives 4\n"), std::string::npos)
        << plugins;
    const std::string exchange = clienttest::DemoSection(run.out, "Export and import");
    EXPECT_NE(exchange.find("___ExportExecute EXP -> 0\n"), std::string::npos) << exchange;
    // The demonstration's sessions log into the working directory.
    const std::string log = testsupport::ReadFile("errlog.err");
    ASSERT_NE(log.find("MiXed/Build/client/vantrel"), std::string::npos) << log;
    for (const char* fault : {"no MenuFile", "DBQ-7", "Public not found: \"OnLogin\""})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
}

TEST(DemoInstallFolder, ALoginOnAFreshDatabaseLeavesTheErrorLogEmpty) {
    clienttest::MakeDemoDatabase(clienttest::kDemoPassword);
    ClientCall call = FromMixedCaseFolder({});
    const ClientCall login = clienttest::DemoCall({"login"}, clienttest::kDemoPassword, call.env);
    call.args = login.args;
    call.input = login.input;
    const ClientRun run = clienttest::RunClient(call);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(testsupport::ReadFile(clienttest::DemoDatabaseFolder() + "/errlog.err"), "");
}

} // namespace
