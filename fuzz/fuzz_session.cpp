#include "fuzz_session.h"

#include "dataobjects/vantrel_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/ado/connection.h"
#include "session/vantrel_user.h"
#include "tools/database_setup.h"

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fuzzsupport {

namespace {

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

} // namespace

CVANTRELUser* LoginOnDemoDatabase(const std::vector<std::string>& statements) {
    tools::DatabaseSetup setup;
    setup.folder = (std::filesystem::current_path() / "db").string();
    setup.demo_user = "demo";
    setup.demo_configuration = true;
    const auto database = tools::CreateDatabase(setup);
    setenv("VANTREL_KEYFILE", database.key_file.c_str(), 1);

    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(B(database.connect_string), B(database.login), B(database.password),
                     adOptionUnspecified);
    for (const std::string& statement : statements)
        connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    connection->Close();

    // The session lives until the process ends, and the ini file it reads keeps its sections'
    // entry buffers behind pointers at 4-byte boundaries, where the leak checker does not look:
    // what the login allocates is not counted as leaked.
    __lsan::ScopedDisabler keptForTheProcess;
    CVANTRELUser* session = CVANTRELUser::Create().Detach();
    session->SetStartOptions(("-DVTLETC='" + setup.folder + "'").c_str());
    session->SetName(u"DEMO");
    if (session->Login(B(database.demo_password)) != 0)
        std::abort();
    return session;
}

IRecordBuffer* FirstRecord(CVANTRELUser* session, const char* folder, const char* condition) {
    CComPtr<IVantrelSelection> selection;
    IRecordBuffer* record = nullptr;
    CVantrelFolder* found = session->GetFolderByName(folder);
    if (found == nullptr || FAILED(found->CreateSelection(&selection)) ||
        FAILED(selection->And(B(condition))) || FAILED(selection->DoUpdate()) ||
        FAILED(selection->GetRecordAt(0, &record)) || record == nullptr)
        std::abort();
    return record;
}

bool ContainsFolded(const std::string& text, const char* word) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded.find(word) != std::string::npos;
}

} // namespace fuzzsupport
