#include "client/module_session.h"

#include "client/database_failure.h"
#include "client/installation_folders.h"
#include "client/secret_text.h"
#include "platform/com/class_factory.h"
#include "platform/com/code_page.h"
#include "platform/com/error_info.h"
#include "platform/os/disk_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

// The login's refusals as the client tells them; the codes with bit 31 are those a "-web" start
// option gives.
struct LoginFailure {
    unsigned code;
    ExitStatus status;
    const char* text;
};

constexpr const char* kNoDatabase =
    "no database: vantrel.ini gives no connection in [CONNECT] CONNECTSTRING";
constexpr const char* kNoConfiguration = "the configuration cannot be initialised or read";
constexpr const char* kNoProfile = "no user profile name can be formed";

constexpr LoginFailure kLoginFailures[] = {
    {0x50000001, kExitNoDatabase, kNoDatabase},
    {0xD0000001, kExitNoDatabase, kNoDatabase},
    {0x50000002, kExitAccountExpired, "the account has expired"},
    // The same words whether the user or the password was wrong.
    {0x50000003, kExitLoginRefused, "login refused: unknown user or wrong password"},
    {0x50000004, kExitConfiguration, kNoConfiguration},
    {0xD0000004, kExitConfiguration, kNoConfiguration},
    {0x50000005, kExitConfiguration, kNoProfile},
    {0xD0000005, kExitConfiguration, kNoProfile},
};

// The start options of the login: the words after "--", then "-autologin=" and "-restart=" with
// the tokens of the environment. The text is built in one buffer, wiped once copied.
std::unique_ptr<SecretBstr> StartOptions(const ClientOptions& options,
                                         const LoginCredentials& credentials) {
    const std::pair<const char*, const SecretText*> kTokens[] = {
        {"-autologin=", &credentials.autologinToken}, {"-restart=", &credentials.restartToken}};
    std::size_t size = 0;
    for (const std::string& word : options.startOptions)
        size += word.size() + 1;
    for (const auto& [option, token] : kTokens)
        size += std::strlen(option) + token->View().size() + 1;
    std::string text;
    text.reserve(size);
    for (const std::string& word : options.startOptions)
        text.append(text.empty() ? "" : " ").append(word);
    for (const auto& [option, token] : kTokens) {
        if (!token->Empty())
            text.append(text.empty() ? "" : " ").append(option).append(token->View());
    }
    auto bstr = std::make_unique<SecretBstr>(text);
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = '\0';
    return bstr;
}

// The reason a login found no database: that the working folder (the installation folder) holds
// no vantrel.ini, when it holds none; else what the ini lacks.
std::string NoDatabaseReason() {
    std::error_code error;
    if (std::filesystem::exists("vantrel.ini", error))
        return kNoDatabase;
    return "no database: " +
           platform::com::Utf8ToAnsi(std::filesystem::current_path(error).string()) +
           " holds no vantrel.ini";
}

// Enters the folder --dir names (UTF-8, as typed) as the system finds every name: the folder as
// typed, else the one whose name differs from it only in the case of its letters. False, with
// errno set, when it cannot be entered: ENOTUNIQ when several folders differ only in case and
// none is exact.
bool EnterInstallationFolder(const std::string& typed) {
    if (chdir(typed.c_str()) == 0)
        return true;
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    const int notFound = errno;
    const std::string found = platform::os::DiskPath(platform::com::Utf8ToAnsi(typed).c_str());
    if (found.empty()) {
        // A name the system cannot name is no other folder: the one typed is not there.
        if (errno != ENOTUNIQ)
            errno = notFound;
        return false;
    }
    return chdir(found.c_str()) == 0;
}

} // namespace

int FailCall(ExitStatus status, const std::string& what, HRESULT code) {
    std::string text = what + " (" + HexCode(code) + ")";
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        CComBSTR description;
        if (SUCCEEDED(info->GetDescription(&description)) && description.Length() > 0)
            text += ": " + description.ToAnsi();
        info->Release();
    }
    return Fail(status, text);
}

int LoadServerModule(const ClientOptions& options, std::unique_ptr<ServerModule>& module) {
    const std::string file = ServerModule::Find(options.module);
    if (options.dir && !EnterInstallationFolder(*options.dir)) {
        const std::string dir = platform::com::Utf8ToAnsi(*options.dir);
        // A folder that is not there holds no vantrel.ini either.
        if (errno == ENOENT || errno == ENOTDIR)
            return Fail(kExitNoDatabase,
                        "no database: " + dir + " is no folder (" + std::strerror(errno) + ")");
        return Fail(kExitOther, "cannot work in " + dir + ": " + std::strerror(errno));
    }
    // A folder the system cannot name is refused before the module is loaded.
    if (const int status = CheckInstallationFolders(file); status != kExitDone)
        return status;
    std::string error;
    module = ServerModule::Load(file, error);
    if (!module)
        return Fail(kExitModule, "the module cannot be used: " + platform::com::Utf8ToAnsi(error));
    return kExitDone;
}

int LogIn(const ClientOptions& options, LoginCredentials& credentials, ModuleSession& session) {
    if (const int status = GatherCredentials(options, credentials); status != kExitDone)
        return status;
    if (const int status = LoadServerModule(options, session.module); status != kExitDone)
        return status;
    CComPtr<IClassFactory> factory;
    HRESULT hr = session.module->GetClassObject(CLSID_VantrelApplication, IID_IClassFactory,
                                                reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory)
        return FailCall(kExitModule, "the module has no class VantrelApplication", hr);
    hr = factory->CreateInstance(nullptr, IID_IVantrelApplication,
                                 reinterpret_cast<void**>(&session.application));
    if (FAILED(hr) || !session.application)
        return FailCall(kExitModule, "the module makes no application object", hr);

    ForgetErrorBeforeLogin();
    const std::unique_ptr<SecretBstr> startOptions = StartOptions(options, credentials);
    hr = session.application->GetUser(CComBSTR(std::string_view(credentials.user)),
                                      *credentials.password, *startOptions, &session.user);
    if (hr != S_OK || !session.user) {
        // A lock another program holds is told as such, whatever the login made of it.
        if (const std::optional<std::string> locked = LoginDatabaseLocked())
            return Fail(kExitNoDatabase, *locked + " (" + HexCode(hr) + ")");
        // The login answers a database it could not use as a refused login; the data layer's
        // error it left tells the two apart.
        if (const std::optional<std::string> failure = LoginDatabaseFailure(hr))
            return Fail(kExitNoDatabase, "no database: " + *failure + " (" + HexCode(hr) + ")");
        for (const LoginFailure& failure : kLoginFailures) {
            if (static_cast<unsigned>(hr) != failure.code)
                continue;
            std::string text =
                failure.status == kExitNoDatabase ? NoDatabaseReason() : failure.text;
            // A configuration the database would not let the login make (a read-only database,
            // a used-up key range) is told with the database's reason.
            if (failure.text == kNoConfiguration) {
                if (const std::optional<std::string> reason = LoginLeftError())
                    text += ": " + *reason;
            }
            return Fail(failure.status, text + " (" + HexCode(hr) + ")");
        }
        return FailCall(kExitOther, "the login failed", hr);
    }

    CComBSTR version;
    session.application->get_Version(&version);
    // The session's messages and questions go to standard error, beside the prompts, so that
    // standard output holds only what the command shows. It asks at a terminal only; with the
    // password on standard input the rest of that input is no answer.
    const bool interactive = isatty(STDIN_FILENO) && !options.passwordStdin;
    session.callback =
        ConsoleInteraction::Create(std::cerr, interactive ? &std::cin : nullptr, version.ToAnsi());
    session.user->put_UserInteractionCallback(session.callback);
    session.callback->SetUser(session.user);
    return kExitDone;
}
