// The application object: GetUser with its result mapping and refusal lines, the "-web" rule,
// and the module's version, answered from the version resource kept beside the product identity.
#include "session/vantrel_application.h"

#include "base/error_log.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "session/vantrel_user.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Bit 31 is clear in these five codes, so FAILED() is false for them. A login result must
// therefore be compared with S_OK.
constexpr HRESULT kNoDatabase = MakeHResult(0x50000001u);
constexpr HRESULT kAccountExpired = MakeHResult(0x50000002u);
constexpr HRESULT kInvalidLogin = MakeHResult(0x50000003u);
constexpr HRESULT kNoConfiguration = MakeHResult(0x50000004u);
constexpr HRESULT kNoUserProfileName = MakeHResult(0x50000005u);

constexpr int kLogCode = 2013;

// The refusal line of a login result; "%s" are the user name and the start options.
const char* RefusalFormat(HRESULT result) {
    // Each format takes the same two strings in the same order, so GetUser can pass its arguments
    // without knowing which line was chosen. A new case must keep to that.
    switch (result) {
    case kNoDatabase:
        return "no database found in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    case kAccountExpired:
        return "account expired in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    case kInvalidLogin:
        return "invalid login in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    case kNoConfiguration:
        return "no configuration in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    case kNoUserProfileName:
        return "no userprofilename in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    default:
        return "unknown Exception in CVantrelApplication::GetUser(): invalid login of %s on'%s'";
    }
}

// The start options as log lines show them: the value of a "-autologin=" or "-RESTART=" word
// (quoted or not) logs its user in without a password, so it is written as "***".
std::string StartOptionsForLog(const std::string& options) {
    // Compared without regard to case, so "-RESTART=" matches too. The text up to and including
    // the "=" stays in the log line.
    static const char* const kSecretOptions[] = {"-autologin=", "-restart="};
    std::string shown;
    const char* p = options.c_str();
    while (*p != '\0') {
        // White space is copied as it stands, so the logged options keep their spacing.
        if (std::isspace(static_cast<unsigned char>(*p))) {
            shown += *p++;
            continue;
        }
        const char* const end = skip_arg(p);
        // An opening quote is stepped over for the comparison and written again after the stars.
        // For example, "-autologin=abc" in double quotes becomes "-autologin=***" in double
        // quotes.
        const char quote = *p == '"' || *p == '\'' ? *p : '\0';
        const char* const option = quote != '\0' ? p + 1 : p;
        const char* secret = nullptr;
        for (const char* candidate : kSecretOptions)
            if (strncasecmp(option, candidate, std::strlen(candidate)) == 0)
                secret = candidate;
        if (secret == nullptr) {
            shown.append(p, end);
        } else {
            shown.append(p, option + std::strlen(secret));
            shown += "***";
            if (quote != '\0')
                shown += quote;
        }
        p = end;
    }
    return shown;
}

// A failing HRESULT thrown while the session was made or logged in: the session goes, the out
// pointer is null, and the line names the user when the session had been made.
HRESULT ThrownByLogin(HRESULT thrown, CComPtr<CVANTRELUser>& session, IVantrelUser** ppUser,
                      const std::string& name, const std::string& options) {
    *ppUser = nullptr;
    // A set pointer means that Create had succeeded, so the failure came from a later step and the
    // name can be logged.
    if (session) {
        session.Release();
        errplog(kLogCode, "Exception in CVantrelApplication::GetUser(): invalid login of %s on'%s'",
                name.c_str(), StartOptionsForLog(options).c_str());
    } else {
        errplog(kLogCode, "Exception in CVantrelApplication::GetUser(): at "
                          "CreateNoLockObject<CVANTRELUser>(&pUser)");
    }
    return thrown;
}

} // namespace

// The options are copied because getnextarg moves a cursor through writable text. With "-web"
// among them, 0x50000001 becomes 0xD0000001, which a client's FAILED() test recognises. The whole
// word must match, so "-website" changes nothing.
HRESULT CVantrelApplication::WebFailureCode(HRESULT code, const char* startOptions) {
    std::vector<char> text;
    const char* begin = skipspace(startOptions ? startOptions : "");
    for (const char* p = begin; *p != '\0'; ++p)
        text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    // The vector holds bare characters, so the zero that ends the scan has to be added by hand.
    text.push_back('\0');
    char* cursor = text.data();
    while (const char* word = getnextarg(&cursor)) {
        if (strcasecmp(word, "-web") == 0)
            return MakeHResult(static_cast<std::uint32_t>(code) | 0x80000000u);
    }
    return code;
}

HRESULT CVantrelApplication::get_Version(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    constexpr base::VersionResource resource = CProductIdentity::kVersionResource;
    constexpr base::VersionNumbers file = resource.fileVersion;
    *pVal = platform::com::AnsiToBstr(
        base::FormatTextF("%u,%u,%u,%u", file.major, file.minor, file.build, file.revision));
    // Leaving before the exchange keeps the flag clear, so a later call can still store the
    // version text.
    if (*pVal == nullptr)
        return S_OK;
    // exchange returns the previous value, so of several threads arriving together only one stores
    // the text.
    if (!m_versionInitialised.exchange(true))
        CProductIdentity::GetInstance()->SetVersionText(
            CProductIdentity::FormVersionText(resource));
    return S_OK;
}

// Makes a session, prepares it, logs it in and hands out its interface. *ppUser is null on each
// path but the successful one. The session pointer, name and options are declared outside the try
// block because the handlers need them for release and logging.
HRESULT CVantrelApplication::GetUser(BSTR Name, BSTR pwd, BSTR startOptions,
                                     IVantrelUser** ppUser) {
    if (ppUser == nullptr)
        return E_POINTER;
    *ppUser = nullptr;
    CComPtr<CVANTRELUser> session;
    std::string name;
    std::string options;
    try {
        // Called for its side effect of storing the version text; the returned string isn't needed
        // and is freed at once.
        if (!m_versionInitialised.load()) {
            BSTR version = nullptr;
            get_Version(&version);
            SysFreeString(version);
        }
        name = platform::com::BstrToAnsi(Name);
        options = platform::com::BstrToAnsi(startOptions);
        session = CVANTRELUser::Create();
        // Login receives only the password, so the options, the application and the name must be
        // in the session before it runs.
        session->SetStartOptions(options.c_str());
        session->SetApplication(static_cast<IVantrelApplication*>(this));
        session->SetName(Name);
        const HRESULT result = session->Login(pwd);
        // Not FAILED(): the refusal codes have bit 31 clear and would pass as success.
        if (result != S_OK) {
            session.Release();
            errplog(kLogCode, RefusalFormat(result), name.c_str(),
                    StartOptionsForLog(options).c_str());
            // Only these three codes are adapted for "-web". An expired account or an invalid
            // login returns its code unchanged, whatever the options are.
            if (result == kNoDatabase || result == kNoConfiguration || result == kNoUserProfileName)
                return WebFailureCode(result, options.c_str());
            return result;
        }
        // On success this adds the client's own reference to the one that the smart pointer holds.
        const HRESULT hr =
            session->QueryInterface(IID_IVantrelUser, reinterpret_cast<void**>(ppUser));
        if (FAILED(hr)) {
            session.Release();
            *ppUser = nullptr;
            errplog(kLogCode, "Exception in CVantrelApplication::GetUser(): at "
                              "CreateNoLockObject<CVANTRELUser>(&pUser)");
            return hr;
        }
        // Detach takes over the smart pointer's reference and Release gives it up, which leaves
        // the client's reference from QueryInterface. That one keeps the object alive for the
        // trace call below.
        CVANTRELUser* const made = session.Detach();
        made->Release();
        made->TraceLifecycle(CVANTRELUser::kTraceLoginSucceeded);
        return S_OK;
    } catch (long thrown) {
        // The thrown number is itself the result code. It is returned as it is, without the "-web"
        // mapping.
        return ThrownByLogin(static_cast<HRESULT>(thrown), session, ppUser, name, options);
    } catch (const _com_error& error) {
        return ThrownByLogin(error.Error(), session, ppUser, name, options);
    } catch (const std::bad_alloc&) {
        return ThrownByLogin(E_OUTOFMEMORY, session, ppUser, name, options);
    } catch (...) {
        *ppUser = nullptr;
        session.Release();
        // An exception of unknown type carries no code, so the answer is a plain E_FAIL and the
        // line names no user.
        errplog(kLogCode, "Unhandled Exception in CVantrelApplication::GetUser");
        return E_FAIL;
    }
}
