// The selection written to the head of an object list as a snapshot, and rebuilt from the
// snapshot at a list's head: its definition, its entries and, through the session of its folder,
// the folder the snapshot names. The list comes as its handle; any other handle is refused.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "dataobjects/ole_selection_list.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"

#include <memory>

HRESULT CVantrelSelection::Serialize(LONG pObjectList) {
    COleSelectionList* list = COleSelectionList::FromHandle(pObjectList);
    if (list == nullptr)
        return E_INVALIDARG;
    try {
        if (FAILED(WaitForAll()))
            return E_FAIL;
        auto snapshot = std::make_unique<COleSelection>();
        if (FAILED(snapshot->FromSelection(this)))
            return E_FAIL;
        list->m_objects.push_front(std::move(snapshot));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CVantrelSelection::DeSerialize(LONG pOb) {
    COleSelectionList* list = COleSelectionList::FromHandle(pOb);
    if (list == nullptr)
        return E_INVALIDARG;
    try {
        if (list->m_objects.empty() || list->m_objects.front() == nullptr)
            return E_FAIL;
        const std::unique_ptr<COleSelection> snapshot = std::move(list->m_objects.front());
        list->m_objects.pop_front();
        // A read still running would append to the entries that the snapshot replaces.
        if (FAILED(WaitForAll()))
            return E_FAIL;
        {
            const CritSecGuard guard(&m_definitionLock);
            m_criteria = CComBSTR(std::string_view(snapshot->m_criteria));
            m_sortText = CComBSTR(std::string_view(snapshot->m_sortFields));
        }
        m_reserved = static_cast<LONG>(snapshot->m_reserved);

        // The folder the snapshot names, from the session of this selection's folder.
        CComPtr<IVantrelUser> session;
        if (m_folder != nullptr) {
            m_folder->get_User(&session);
            SetFolder(nullptr);
        }
        if (session == nullptr)
            return E_FAIL;
        CComPtr<IVantrelFolder> folder;
        const CComBSTR name(std::string_view(snapshot->m_folderName));
        if (FAILED(session->GetFolder(name, &folder)) || folder == nullptr)
            return E_FAIL;
        SetFolder(folder);
        return SetEntries(snapshot->m_entries);
    } catch (...) {
        return E_FAIL;
    }
}
