#include "session/last_active_view.h"

#include "base/ansi_case.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object_handles.h"
#include "session/vantrel_user.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr LONG kActionFocusInserted = 1024;

// The handle a view text names: hexadecimal digits only, at most 32 bits; 0 for any other text.
LONG ViewHandle(const char* text) {
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX)
            return 0;
    }
    return static_cast<LONG>(static_cast<std::uint32_t>(value));
}

std::string UpperAnsi(const char16_t* text) {
    std::string ansi = platform::com::WideToAnsi(text != nullptr ? text : u"");
    base::ansi_upper(ansi);
    return ansi;
}

} // namespace

LastActiveViewBeforeInsert::LastActiveViewBeforeInsert(CVANTRELUser* session)
    : m_session(session) {}

LastActiveViewBeforeInsert::~LastActiveViewBeforeInsert() = default;

void LastActiveViewBeforeInsert::Reset() {
    m_view = 0;
    m_folderName.Empty();
    m_recordId = 0;
    if (m_settingRead || m_session == nullptr)
        return;
    m_settingRead = true;
    const std::string setting = m_session->GetEnvString("SetFocusOnNewElement");
    if (!empty(setting.c_str()) && strncasecmp(setting.c_str(), "true", 4) != 0 &&
        bounded_atoi(setting.c_str()) == 0)
        m_enabled = false;
}

void LastActiveViewBeforeInsert::Remember(const char* viewText) {
    Reset();
    if (empty(viewText) || !m_enabled)
        return;
    if (const LONG handle = ViewHandle(viewText); handle != 0)
        SetView(handle);
}

void LastActiveViewBeforeInsert::SetView(LONG viewHandle) {
    Reset();
    auto* view =
        static_cast<IViewBase*>(platform::com::ResolveObjectHandle(viewHandle, kViewHandleKind));
    // Without a client nobody can confirm the view.
    if (view == nullptr || m_session == nullptr || !m_session->HasUserInteraction())
        return;
    // The client compares the view with its own views; it is not called as a folder.
    if (m_session->UICommand(reinterpret_cast<IVantrelFolder*>(view), nullptr, nullptr,
                             "CheckViewPointer", "") == 0)
        return;
    if (!m_enabled)
        return;
    CComPtr<IVantrelFolder> folder;
    if (FAILED(view->get_Folder(&folder)) || !folder)
        return;
    CComBSTR name;
    if (FAILED(folder->get_Name(&name)) || name.Length() == 0)
        return;
    m_folderName = CComBSTR(std::string_view(UpperAnsi(name)));
    m_view = viewHandle;
}

bool LastActiveViewBeforeInsert::NotifyInserted(const char16_t* folderName, LONG recordId) {
    if (!m_enabled || m_view == 0 || folderName == nullptr || m_session == nullptr ||
        m_folderName.Length() == 0)
        return false;
    if (UpperAnsi(folderName) != m_folderName.ToAnsi())
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(m_view)));
    m_recordId = recordId;
    m_session->UINotifyAction(kActionFocusInserted, CComBSTR(std::string_view(text)), recordId);
    Reset();
    return true;
}
