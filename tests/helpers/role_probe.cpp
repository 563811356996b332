// Test helper: a session of this process with the process's own arguments as start options
// decides its application role; prints IsOffice, IsJobServer, IsReplicator and isWebServer as
// NAME=value lines and exits with 0.
#include "session/application_role.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string options;
    for (int i = 1; i < argc; ++i)
        options += std::string(i > 1 ? " " : "") + argv[i];
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetStartOptions(options.c_str());
    session->InitStartupEnvironment();
    session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
    for (const char* name : {"IsOffice", "IsJobServer", "IsReplicator", "isWebServer"})
        std::printf("%s=%s\n", name, session->GetEnvString(name).c_str());
    return 0;
}
