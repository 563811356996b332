// IVantrelUser's entries for the client: the application, the names, folders, configuration
// parts, substitution, trace, variables, groups, the connection test and texts. Each checks its
// arguments and hands the work to the session.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_component.h"
#include "configuration/configuration_lock.h"
#include "database/connection_factory.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/vantrel_application_interface.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <cstdint>
#include <memory>

namespace {

// The result of a component lookup that finds nothing.
constexpr HRESULT kComponentNotFound = static_cast<HRESULT>(0x80040201);

// The component names of the configuration parts, by CONFIGTYPE; null for an invalid type.
const char* ConfigTypeComponent(CONFIGTYPE type) {
    // Each name is a string literal, so the caller may keep the pointer without freeing it. "Root"
    // mainly serves to pass the null test in GetConfiguration, which does not look it up. The type
    // comes from the client as a plain number, so values outside the enumeration have to end in
    // the default.
    switch (type) {
    case CONFIGTYPE_Root:
        return "Root";
    case CONFIGTYPE_ViewDefinition:
        return "GUIViews";
    case CONFIGTYPE_Folder:
        return "Folders";
    case CONFIGTYPE_FolderStructure:
        return "FolderStructure";
    case CONFIGTYPE_FileType:
        return "DocumentTypes";
    case CONFIGTYPE_FileTypeStructure:
        return "DocumentTypesStructure";
    case CONFIGTYPE_EntityType:
        return "EntityTypes";
    case CONFIGTYPE_EntityTypeStructure:
        return "EntityTypesStructure";
    case CONFIGTYPE_ApplicationType:
        return "ApplicationTypes";
    case CONFIGTYPE_ApplicationTypeStructure:
        return "ApplicationTypesStructure";
    case CONFIGTYPE_Status:
        return "Status";
    default:
        return nullptr;
    }
}

// A new BSTR of the 8-bit text into *out: S_OK, or E_OUTOFMEMORY.
HRESULT OutText(const std::string& text, BSTR* out) {
    *out = platform::com::AnsiToBstr(text);
    // The null test stands for a failed allocation. *out is written without a check, so callers
    // must have refused a null pointer before they come here.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Logs the refusal (code 1) and gives its result.
HRESULT Refuse(HRESULT result, const char* message) {
    // The message is an argument and not the format, so a percent sign in it is logged as it
    // stands.
    errplog(1, "%s", message);
    return result;
}

} // namespace

// Needs no login. QueryInterface adds a reference on success, which the client has to release.
HRESULT CVANTRELUser::get_Application(IVantrelApplication** pVal) {
    if (pVal == nullptr)
        return E_FAIL;
    *pVal = nullptr;
    if (m_application == nullptr)
        return E_FAIL;
    return m_application->QueryInterface(IID_IVantrelApplication, reinterpret_cast<void**>(pVal));
}

// The login name is already wide text and needs no code page conversion. The client owns the new
// BSTR and frees it with SysFreeString.
HRESULT CVANTRELUser::get_Name(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = SysAllocStringLen(m_loginName.c_str(), static_cast<UINT>(m_loginName.size()));
    return *pVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CVANTRELUser::get_UserID(BSTR* pVal) {
    // The user ID is the login name itself, so the pointer check and the results are those of
    // get_Name.
    return get_Name(pVal);
}

HRESULT CVANTRELUser::GetFolder(BSTR folderName, IVantrelFolder** ppFolder) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (ppFolder == nullptr)
        return Refuse(E_POINTER, "Interface IVantrelUser, Function GetFolder called with invalid "
                                 "(null) output Pointer");
    *ppFolder = nullptr;
    const std::string name = platform::com::BstrToAnsi(folderName);
    if (empty(name.c_str()))
        return Refuse(E_INVALIDARG,
                      "Interface IVantrelUser, Function GetFolder called with empty name");
    // Starting with failure means that a null from GetFolderByName needs no branch of its own.
    HRESULT result = E_FAIL;
    // An exception must not cross the COM boundary to the client, so it becomes E_FAIL here.
    try {
        if (CVantrelFolder* folder = GetFolderByName(name))
            result = folder->QueryInterface(IID_IVantrelFolder, reinterpret_cast<void**>(ppFolder));
    } catch (...) {
        result = E_FAIL;
    }
    // One log line covers all three failures: no such folder, a refused interface and an
    // exception.
    if (FAILED(result))
        errplog(1, "Interface IVantrelUser, Function GetFolder(\"%s\") failed", name.c_str());
    return result;
}

HRESULT CVANTRELUser::GetConfiguration(CONFIGTYPE Type, IConfigurationComponent** ppComponent) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (ppComponent == nullptr)
        return Refuse(E_POINTER, "Interface IVantrelUser, Function GetConfiguration called with "
                                 "invalid (null) output Pointer");
    *ppComponent = nullptr;
    const char* name = ConfigTypeComponent(Type);
    if (name == nullptr)
        return Refuse(E_INVALIDARG, "Interface IVantrelUser, Function GetConfiguration called with "
                                    "invalid CONFIGTYPE Argument");
    try {
        // Thrown as a bool so that a session without a configuration ends in the first handler and
        // gives kComponentNotFound. The test has to precede the lock, which takes its critical
        // section from the configuration.
        if (m_configuration == nullptr)
            throw false;
        // Held for the lookups and for Create, since the component pointers lead into the shared
        // configuration tree. As a local of the try block it is gone before either handler logs.
        configuration::ConfigurationLock lock(m_configuration->GetCriticalSection());
        // The user's profile root is looked up by itself, its parts with their super components.
        CConfigComponent* component =
            &m_configuration->GetRootOrThrow().GetChildComponentOrThrow("QEL:vuv", true, false, 0);
        // CONFIGTYPE_Folder, for example, takes a second step from "QEL:vuv" to its child
        // "Folders", while CONFIGTYPE_Root stays at "QEL:vuv".
        if (Type != CONFIGTYPE_Root)
            component = &component->GetChildComponentOrThrow(name, false, false, 0);
        return CConfigurationComponent::Create(component, ppComponent);
    } catch (bool) {
        errplog(1,
                "Interface IVantrelUser, Function GetConfiguration(type=%d): "
                "ConfigurationComponent not found",
                static_cast<int>(Type));
        return kComponentNotFound;
    } catch (...) {
        errplog(1,
                "Interface IVantrelUser, Function GetConfiguration(type=%d): unhandled exception",
                static_cast<int>(Type));
        return E_FAIL;
    }
}

HRESULT CVANTRELUser::Substitute(BSTR inStr, BSTR* outStr) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (outStr == nullptr)
        return Refuse(E_POINTER, "Interface IVantrelUser, Function Substitute called with invalid "
                                 "(null) output BSTR");
    *outStr = nullptr;
    // The context carries this session as its user, so functions called from within the text work
    // on this session. CallStrFunction also comes through here to fetch its string result.
    VTL_DB_WD context;
    context.setCU(this);
    const std::string text = platform::com::BstrToAnsi(inStr);
    // A call that failed leaves the text as it came and fails the substitution.
    const SubstitutionResult substituted = SubstituteFunctions(&context, text.c_str());
    // A result without a value becomes an empty text. Passing it on through c_str() ends the text
    // at its first zero byte.
    const HRESULT result = OutText(substituted.textOr(text).value_or("").c_str(), outStr);
    // After a failed call the client gets E_FAIL together with a filled *outStr, which it still
    // has to free. If the allocation failed as well, E_OUTOFMEMORY is kept because it tells why
    // there is no text.
    return substituted.failed() && SUCCEEDED(result) ? E_FAIL : result;
}

HRESULT CVANTRELUser::Trace(LONG Category, BSTR Name, BSTR Msg) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    // The category is passed on as the log code without a range check. The converted texts are
    // temporaries that last until errplog returns.
    errplog(static_cast<int>(Category), "%s %s", platform::com::BstrToAnsi(Name).c_str(),
            platform::com::BstrToAnsi(Msg).c_str());
    return S_OK;
}

HRESULT CVANTRELUser::SetEnv(BSTR Name, BSTR value) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    // Name and value are joined into one assignment: "LANG" and "de" give "LANG=de". A null or
    // empty value is not refused here.
    const std::string statement =
        platform::com::BstrToAnsi(Name) + "=" + platform::com::BstrToAnsi(value);
    return m_environment.set(statement.c_str()) ? S_OK : E_FAIL;
}

HRESULT CVANTRELUser::GetEnv(BSTR Name, BSTR* value) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (value == nullptr)
        return Refuse(E_POINTER, "Interface IVantrelUser, Function GetEnv called with invalid "
                                 "(null) output BSTR");
    const std::string name = platform::com::BstrToAnsi(Name);
    // An empty name is not looked up and gives an empty text with S_OK.
    return OutText(empty(name.c_str()) ? std::string() : GetEnvString(name.c_str()), value);
}

HRESULT CVANTRELUser::get_ActiveGroup(BSTR* pVal) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    // The group text is built only once the pointer has been checked. A null pointer is answered
    // without a log entry, unlike in GetEnv.
    return pVal == nullptr ? E_POINTER : OutText(GetActiveGroupText(), pVal);
}

HRESULT CVANTRELUser::get_AllGroups(BSTR* pVal) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    return pVal == nullptr ? E_POINTER : OutText(GetAllGroupsText(), pVal);
}

HRESULT CVANTRELUser::get_AdditionalGroups(BSTR* pVal) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    return pVal == nullptr ? E_POINTER : OutText(GetAdditionalGroupsText(), pVal);
}

HRESULT CVANTRELUser::IsAdmin(VARIANT_BOOL* pRes) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (pRes == nullptr)
        return E_POINTER;
    *pRes = IsAdministrator() ? VARIANT_TRUE : VARIANT_FALSE;
    // S_OK says only that the question was answered, so the client has to read *pRes for the
    // answer.
    return S_OK;
}

HRESULT CVANTRELUser::CheckAccess(BSTR, LONG* retval) {
    if (retval == nullptr)
        return E_POINTER;
    *retval = 0;
    return S_OK;
}

HRESULT CVANTRELUser::isConnected(VARIANT_BOOL* pbRetval) {
    if (pbRetval == nullptr)
        return E_POINTER;
    // The test makes a connection object of its own under the default name and tries to reconnect
    // it. A failed attempt is an answer, not an error: it gives VARIANT_FALSE with S_OK. No login
    // is required.
    CVantrelConnection connection(this, database::kDefaultConnectionName);
    *pbRetval = connection.Reconnect() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Texts can be had before login. The ID is checked before the pointer, so a call with both invalid
// gives E_INVALIDARG, not E_POINTER.
HRESULT CVANTRELUser::GetText(BSTR ID, BSTR* Text) {
    const std::string id = platform::com::BstrToAnsi(ID);
    if (empty(id.c_str()))
        return Refuse(E_INVALIDARG,
                      "Interface IVantrelUser, Function GetText called with empty id");
    if (Text == nullptr)
        return Refuse(E_POINTER, "Interface IVantrelUser, Function GetText called with invalid "
                                 "(null) output BSTR");
    return OutText(GetUtexText(id.c_str()), Text);
}
