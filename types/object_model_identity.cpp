// The identity switch of the object model's searches: a folder type with the symbol
// SwitchIdentity hands the search on to the same record (by QELKEY) in the identity folder that
// the root entity's symbol IdentityFolder names, whose file type and entity type then decide the
// later steps.
#include "types/object_model.h"

#include "base/error_log.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// Set by the folder's menu-command check; the switch then marks the context with kSwitched, so
// that a public function's condition disables the command for more than one selected record.
constexpr std::uint32_t kMenuCommandCheck = 0x4000;
constexpr std::uint32_t kSwitched = 0x2000;

bool IsOn(const std::string& value) {
    return strcasecmp(value.c_str(), "true") == 0 || value == "1";
}

// The record's key as text; false when it cannot be read or converted.
bool ReadKey(IRecordBuffer* record, CComBSTR& key) {
    CComVariant value;
    if (FAILED(record->GetValue(CComVariant(u"QELKEY"), &value)) ||
        FAILED(value.ChangeType(VT_BSTR)) || value.vt != VT_BSTR)
        return false;
    key = value.bstrVal;
    return true;
}

} // namespace

bool CObjectModel::SwitchIdentity(Search search, VTL_DB_WD* context, const std::string& folder) {
    const bool functions = search == Search::Function;
    std::string setting;
    if (!m_containerMap->GetTypeSymbol(folder.c_str(), "SwitchIdentity", setting) || !IsOn(setting))
        return true;
    TraceDebug(this, 0, "SwitchIdentity in Folder %s aktiviert\n", folder.c_str());
    const std::string root = context->getRootEntity() != nullptr ? context->getRootEntity() : "";
    std::string identity;
    if (!m_containerMap->GetTypeSymbol(root.c_str(), "IdentityFolder", identity) ||
        identity.empty())
        return true;
    TraceDebug(this, 0,
               functions ? "SwitchIdentity: verwende IdentityFolder %s bei Elementtyp %s\n"
                         : "SwitchIdentity: verwende BaseFolder %s bei Elementtyp %s\n",
               identity.c_str(), root.c_str());
    const auto fail = [&folder] {
        errplog(3000, "Exception in switching folder %s", folder.c_str());
        return false;
    };
    try {
        CComPtr<IVantrelFolder> identityFolder;
        IRecordBuffer* record = context->getIRecordBuffer();
        if (m_session == nullptr ||
            FAILED(m_session->GetFolder(CComBSTR(std::string_view(identity)), &identityFolder)) ||
            identityFolder == nullptr || record == nullptr)
            return true;
        CComBSTR key;
        CComPtr<IVantrelSelection> selection;
        if (!ReadKey(record, key) || FAILED(identityFolder->CreateSelection(&selection)) ||
            selection == nullptr)
            return true;
        CComPtr<IRecordBuffer> same;
        if (FAILED(selection->ClearCriteria()) ||
            FAILED(selection->AddANDCriterium(CComBSTR(u"QELKEY"), key, CComBSTR(u"="))) ||
            FAILED(selection->DoUpdate()) || FAILED(selection->GetRecordAt(0, &same)) ||
            same == nullptr)
            return fail();
        context->setIRecordBuffer(same);
        if (functions && (context->callFlags & kMenuCommandCheck) != 0)
            context->callFlags |= kSwitched;
        return true;
    } catch (...) {
        return fail();
    }
}
