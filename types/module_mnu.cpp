// The menu module's life: reading its component and opening its file, finding its menus, and the
// frame of a menu build (refusals, the cycle guard, exceptions).
#include "types/module_mnu.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/session.h"
#include "platform/com/bstr.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <vector>

namespace {

constexpr int kNoComponent = -1;
constexpr int kRefused = 1;
constexpr int kAlreadyBuilding = 2;
constexpr int kCreateLog = 12121;
constexpr int kTraceBuildMenu = 0x42;

// The ini library's codes that leave the module without a file.
bool IsOpenFailure(int code) {
    return code == -1 || code == 2000 || code == 2010;
}

// The session's substitution of the text; the text as it stands when the session cannot give one.
std::string SubstituteForSession(ISession* session, const std::string& text) {
    if (session == nullptr)
        return text;
    BSTR in = platform::com::AnsiToBstr(text);
    BSTR out = nullptr;
    // Both strings belong to this function. The result is converted before out is freed, and
    // SysFreeString accepts the null that out may still hold after a failure.
    const HRESULT hr = session->Substitute(in, &out);
    SysFreeString(in);
    std::string result = SUCCEEDED(hr) ? platform::com::BstrToAnsi(out) : text;
    SysFreeString(out);
    return result;
}

} // namespace

CModuleMnu::CModuleMnu(ISession* session) : CModuleBase(session) {}

CModuleMnu::~CModuleMnu() = default;

// A failed GetAttribute does not end the method. On a new module the name is then still empty, and
// the failure surfaces through OpenMenuFile's code and the log line, which shows the name both
// before and after substitution.
int CModuleMnu::Create(IConfigurationComponent* component) {
    if (component == nullptr)
        return kNoComponent;
    std::string raw;
    BSTR name = platform::com::AnsiToBstr("ModuleName");
    BSTR value = nullptr;
    const HRESULT hr = component->GetAttribute(name, VARIANT_TRUE, &value);
    SysFreeString(name);
    if (SUCCEEDED(hr)) {
        raw = platform::com::BstrToAnsi(value);
        m_moduleName = SubstituteForSession(GetSession(), raw);
    }
    SysFreeString(value);
    const int code = OpenMenuFile(m_moduleName.c_str());
    if (code != 0)
        errplog(kCreateLog, "CModuleMnu::Create(): %s\"%s\" no MenuFile -> %d", raw.c_str(),
                m_moduleName.c_str(), code);
    return code;
}

int CModuleMnu::OpenMenuFile(const char* path) {
    // The old menus go first, so a failed open leaves neither a file nor menus from an earlier
    // one.
    m_menus.clear();
    m_file = std::make_unique<IniFile>(path, 1);
    const int code = m_file->LastError();
    if (IsOpenFailure(code)) {
        m_file.reset();
        return code;
    }
    ReadMenuFile();
    return 0;
}

bool CModuleMnu::HasValidFile() {
    return m_file != nullptr && m_file->IsValid();
}

// FindMenu and BuildMenu both look up through this key, so they agree on what a name means: " main
// " becomes "MAIN" if substitution leaves it alone. A failed substitution gives an empty key,
// which both treat as no menu.
std::string CModuleMnu::MenuKey(VTL_DB_WD& context, const char* name) {
    char* substituted = heap_text_failure_as_none(context.substitute(name));
    if (substituted == nullptr)
        return {};
    trim(substituted, substituted);
    strupr_oem(substituted);
    std::string key(substituted);
    str_free(&substituted);
    return key;
}

bool CModuleMnu::FindMenu(VTL_DB_WD* context, const char* name) {
    if (name == nullptr || !HasValidFile())
        return false;
    VTL_DB_WD copy(context);
    const std::string key = MenuKey(copy, name);
    return !key.empty() && m_menus.count(key) != 0;
}

int CModuleMnu::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) {
    if (CObjectModel* objectModel = GetSession() ? GetSession()->GetObjectModel() : nullptr)
        objectModel->Trace(kTraceBuildMenu, ("BuildMenu in " + m_moduleName).c_str(), name);
    VTL_DB_WD copy(context);
    if (m_file == nullptr || name == nullptr || name[0] == '\0' || !m_file->IsValid() ||
        first == nullptr)
        return kRefused;
    const std::string key = MenuKey(copy, name);
    if (key.empty())
        return kRefused;
    // The set holds the menus under construction. If A includes B and B includes A, the inner
    // request for A finds its key present and gets 2 instead of recursing without end.
    if (!menus.insert(key).second)
        return kAlreadyBuilding;
    // Exceptions stop here so that the erase below is reached; a key left behind would make later
    // builds with this set return 2. The result is 0 even then, as it is for a menu the file does
    // not define.
    try {
        BuildItems(copy, key, first, menus);
    } catch (...) {
        // What was built so far stays the caller's; the menu is no longer being built.
    }
    // Once the key is gone the same menu can be built again, so A may include B twice in a row;
    // only nesting is refused.
    menus.erase(key);
    return 0;
}
