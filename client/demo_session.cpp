/*
 * Makes demo databases and opens sessions on them in two ways. LogInDemoUser performs a whole
 * login, with the installation folder given as the VTLETC option; ConnectDemoSession gives the
 * session the ini file directly and opens the default connection without a login. Failed set-up,
 * login and connect steps print their reason here and return an empty result, so callers only test
 * it and leave. Set-up paths are UTF-8 and are converted to the system code page before they reach
 * a session.
 */
#include "client/demo_session.h"

#include "base/ini_file.h"
#include "base/shipped_texts.h"
#include "client/client_session.h"
#include "client/demo_failures.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "platform/crypto/key_file.h"
#include "session/vantrel_user.h"

#include <exception>
#include <filesystem>
#include <memory>

int ShowCall(CVANTRELUser& session, VTL_DB_WD& context, const char* name,
             const std::string& argument) {
    const int result = session.CallInternalFunction(&context, name, argument.c_str(), nullptr);
    PrintLine(std::string(name) + " " + argument + " -> " + std::to_string(result));
    return result;
}

namespace {

// Copies the shipped text dictionaries ("txt.<language>", the second folder of the shipped search
// path) into the folder: a session started with VTLETC looks for its texts below that folder
// only, as an installation keeps them in its etc folder. A copy that fails is a failed step:
// the sessions would show text ids.
void CopyShippedTexts(const std::filesystem::path& folder) {
    const std::string folders = base::ShippedUtexPathList();
    // Finds the text between the first and second semicolon: in "a;b;c" the first one is at 1, so
    // first is 2, the next is at 3, and one character, "b", is taken. With only two entries the
    // second search finds nothing and substr runs to the end. With no semicolon, npos + 1 wraps to
    // 0 and the whole text is used.
    const std::size_t first = folders.find(';') + 1;
    // The list names the folders as the system does (code page 1252).
    const std::filesystem::path texts =
        platform::com::AnsiToUtf8(folders.substr(first, folders.find(';', first) - first));
    std::error_code error;
    // Without overwrite_existing, a text file already in the folder would count as an error. With
    // the error_code form a failed copy does not throw, so MakeDemoDatabase still returns the
    // database.
    std::filesystem::copy(texts, folder / texts.filename(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          error);
    if (error)
        PrintDemoFailure("the shipped texts " + platform::com::Utf8ToAnsi(texts.string()) +
                         " cannot be copied into " + platform::com::Utf8ToAnsi(folder.string()) +
                         ": " + error.message());
}

} // namespace

std::optional<tools::DatabaseSetupResult> MakeDemoDatabase(const std::string& folder, bool oracle,
                                                           const std::string& demoUser,
                                                           bool demoConfiguration) {
    tools::DatabaseSetup setup;
    setup.folder = folder;
    setup.oracle = oracle;
    setup.demo_user = demoUser;
    setup.demo_configuration = demoConfiguration;
    setup.key_file = platform::crypto::key_file_path();
    try {
        tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
        // The demo sessions name the folder as their installation folder (VTLETC), where they
        // find their texts.
        CopyShippedTexts(std::filesystem::path(made.ini_file).parent_path());
        return made;
    } catch (const std::exception& e) {
        PrintDemoFailure(std::string("cannot create the demo database: ") + e.what());
        return std::nullopt;
    }
}

std::string DemoInstallationFolder(const tools::DatabaseSetupResult& made) {
    return platform::com::Utf8ToAnsi(std::filesystem::path(made.ini_file).parent_path().string());
}

std::string DemoInstallationOption(const tools::DatabaseSetupResult& made) {
    std::string folder;
    for (const char c : DemoInstallationFolder(made)) {
        folder += c;
        if (c == '$')
            folder += '$';
    }
    const char quote = folder.find('\'') == std::string::npos ? '\'' : '"';
    // The folder C:\a$b gives -DVTLETC='C:\a$$b', and the folder it's gives -DVTLETC="it's". The
    // parentheses are needed: without them the literal plus a char would be pointer arithmetic,
    // not a joined text.
    return "-DVTLETC=" + (quote + folder + quote);
}

CComPtr<CVANTRELUser> LogInDemoUser(const tools::DatabaseSetupResult& made,
                                    const std::string& options) {
    CComPtr<CVANTRELUser> session = NewClientSession();
    // Options and name must be in place before the login call, which is passed just the session
    // and the password. Any answer but S_OK counts as a failed login, S_FALSE too.
    session->SetStartOptions((DemoInstallationOption(made) + " " + options).c_str());
    session->SetName(platform::com::AnsiToWide(made.demo_user).c_str());
    if (LoginClientSession(*session, CComBSTR(std::string_view(made.demo_password))) != S_OK) {
        PrintDemoFailure("the demo user cannot log in");
        return nullptr;
    }
    return session;
}

namespace {

// Writes the demo documents into the session's DEMO_DOCUMENT; false, with the reason printed,
// when they cannot be written.
bool WriteDemoDocuments(CVANTRELUser& session) {
    try {
        CVantrelConnection handle(&session, "QELDefaultConnection");
        _ConnectionPtr connection = handle.GetADOConnection();
        // Each entry is pasted into VALUES as it stands, so it must follow the column order key,
        // title, price and bring its own quotes.
        for (const char* row : {"1, 'Valve', 5", "2, 'Pump', 10", "3, 'Axle', 0.5"})
            connection->Execute(
                CComBSTR(std::string_view("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) "
                                          "VALUES (" +
                                          std::string(row) + ")")),
                nullptr, adCmdText | adExecuteNoRecords);
        return true;
    } catch (...) {
        PrintDemoFailure("the demo documents cannot be written (see errlog.err)");
        return false;
    }
}

} // namespace

CComPtr<CVANTRELUser> LogInOnDemoDocuments(const std::string& folder) {
    const auto made = MakeDemoDatabase(folder, false, "demo", true);
    if (!made)
        return nullptr;
    CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session || !WriteDemoDocuments(*session))
        return nullptr;
    return session;
}

CConnectionBase* OpenDemoSession(CVANTRELUser& session, const std::string& iniFile) {
    // The session takes ownership of the ini file, and the database access item is then handed the
    // session's pointer to it, so these two lines cannot be swapped.
    session.SetIniFile(std::make_unique<IniFile>(platform::com::Utf8ToAnsi(iniFile).c_str(), 1));
    session.GetDatabaseAccessItem().SetIniFile(session.GetIniFile());
    CConnectionList& connections = session.GetConnectionHandles();
    std::unique_ptr<CConnectionBase> entry = CConnectionFactory::GetInstance().CreateConnection(
        &session, database::kDefaultConnectionName);
    if (!entry || !connections.AddConnection(std::move(entry), database::kDefaultConnectionName))
        return nullptr;
    // The move has left entry empty, so the stored object is fetched from the list. This relies on
    // the default entry having id 0, as the first one added to a new session.
    CConnectionBase* defaultEntry = connections.GetConnectionById(0);
    defaultEntry->ReadConnectString(&session);
    defaultEntry->ReadDBUserFromIni(&session);
    return defaultEntry;
}

CConnectionBase* ConnectDemoSession(CVANTRELUser& session, const std::string& iniFile,
                                    std::unique_ptr<CVantrelConnection>& handle) {
    CConnectionBase* entry = OpenDemoSession(session, iniFile);
    if (entry == nullptr) {
        PrintDemoFailure("no default connection can be made (see errlog.err)");
        return nullptr;
    }
    handle = std::make_unique<CVantrelConnection>(&session, database::kDefaultConnectionName);
    // The handle is filled before this test, so after a failed open the caller still holds one
    // that is not connected; success shows in the return value, not in the handle.
    if (!handle->Reconnect()) {
        PrintDemoFailure("the connection could not be opened: " + entry->GetLastErrorText());
        return nullptr;
    }
    entry->CheckSystemObjects(&session, handle->GetADOConnection());
    return entry;
}

std::optional<DemoConnection> ConnectNewDemoDatabase(const std::string& folder, bool oracle) {
    const auto made = MakeDemoDatabase(folder, oracle);
    if (!made)
        return std::nullopt;
    DemoConnection demo{NewClientSession(), nullptr};
    if (ConnectDemoSession(*demo.session, made->ini_file, demo.handle) == nullptr)
        return std::nullopt;
    return demo;
}

CComPtr<IRecordBuffer> DemoElement(CVANTRELUser& session, const std::string& name) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    CComPtr<IRecordBuffer> record;
    // Each step runs only if the one before it succeeded. When several elements have the name, the
    // one at index 0 is returned.
    if (FAILED(session.GetFolder(CComBSTR(u"ELEMENT"), &folder)) ||
        FAILED(folder->CreateSelection(&selection)) ||
        FAILED(selection->And(CComBSTR(std::string_view("NAME = '" + name + "'")))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->GetRecordAt(0, &record)))
        return nullptr;
    return record;
}
