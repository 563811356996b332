/*
 * Implements a COM object that reads and edits one node of a configuration tree. Its operations on
 * the node go through Run, which enters the liveness lock, checks that the node still exists under
 * its recorded serial and turns thrown errors into HRESULTs. SetComponent has to come first, since
 * it supplies the liveness record and serial that Run checks. Names and values are converted from
 * BSTR on the way in and back on the way out. Single nodes leave in fresh wrapper objects, and
 * sets leave as snapshot iterators that share the same liveness record.
 */
#include "configuration/configuration_component.h"

#include "base/error_log.h"
#include "configuration/config_com_texts.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_attribute_iterator.h"
#include "configuration/configuration_component_iterator.h"
#include "configuration/configuration_texts.h"
#include "platform/com/code_page.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every read and write of the objects is in the session's own profile.
constexpr int kOwnLayer = 0;
// The profile the session's profile inherits from: publishing and purging go there.
constexpr int kParentLayer = 1;
// The log code of an exception inside SetAttribute.
constexpr int kSetAttributeFailed = 11050;

std::string UpperName(const std::string& name) {
    std::string upper(name);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which bytes above 127 have where char is signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The collected elements ordered by their upper-cased names, as the iterators yield them.
template <class T, class List> std::vector<T*> InUpperNameOrder(const List& list) {
    // The upper-cased name is built once per element and kept beside it, so the sort does not
    // rebuild it at each comparison.
    std::vector<std::pair<std::string, T*>> keyed;
    keyed.reserve(list.size());
    for (const auto& [key, element] : list)
        keyed.emplace_back(UpperName(element->GetName()), element);
    // Stable, so names that differ only in case keep their order from the list: "b", "A", "a"
    // becomes "A", "a", "b". Index access in GetChildComponent depends on this order matching the
    // iterators.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T*> ordered;
    ordered.reserve(keyed.size());
    for (const auto& entry : keyed)
        ordered.push_back(entry.second);
    return ordered;
}

// The attributes, respectively child components, visible in the session's profile (and, unless
// ignoreSuper, those the super components add), in the iterators' order.
std::vector<CConfigAttribute*> VisibleAttributes(const CConfigComponent& component,
                                                 bool ignoreSuper) {
    CConfigComponent::AttributeList list;
    component.GetAttributes(list, ignoreSuper, false, kOwnLayer);
    return InUpperNameOrder<CConfigAttribute>(list);
}

std::vector<CConfigComponent*> VisibleChildren(const CConfigComponent& component,
                                               bool ignoreSuper) {
    CConfigComponent::ComponentList list;
    component.GetChildComponents(list, ignoreSuper, false, kOwnLayer);
    return InUpperNameOrder<CConfigComponent>(list);
}

// These two hold the super link and the abstract flag, which have their own setters in SetSuper
// and put_Abstract, so SetAttribute refuses them.
bool IsReservedAttributeName(const std::string& name) {
    return name == configuration::kSuperAttributeName ||
           name == configuration::kAbstractAttributeName;
}

// Iterator is named by the caller; Interface and T are deduced from the arguments. QueryInterface
// gives the caller its reference, and when it fails the AddRef and Release pair lets the
// unreferenced object free itself.
template <class Iterator, class Interface, class T>
HRESULT MakeIterator(const std::shared_ptr<configuration::ConfigLiveness>& liveness,
                     const std::vector<T*>& elements, Interface** out) {
    Iterator* iterator = new (std::nothrow) Iterator;
    if (iterator == nullptr)
        return E_OUTOFMEMORY;
    // The snapshot is filled before QueryInterface hands the iterator out, and while the calling
    // method still holds the lock through Run.
    iterator->Init(liveness, elements);
    const HRESULT hr = iterator->QueryInterface(Interface::kIid, reinterpret_cast<void**>(out));
    if (FAILED(hr)) {
        iterator->AddRef();
        iterator->Release();
    }
    return hr;
}

} // namespace

HRESULT CConfigurationComponent::Create(CConfigComponent* component,
                                        IConfigurationComponent** out) {
    *out = nullptr;
    CConfigurationComponent* object = new (std::nothrow) CConfigurationComponent;
    if (object == nullptr)
        return E_OUTOFMEMORY;
    // Done before QueryInterface, so a client cannot reach an object whose component is not yet
    // set.
    object->SetComponent(component);
    const HRESULT hr =
        object->QueryInterface(IID_IConfigurationComponent, reinterpret_cast<void**>(out));
    if (FAILED(hr)) {
        object->AddRef();
        object->Release();
    }
    return hr;
}

// The liveness record is assigned before Point runs, because Point calls Track on it for a
// component that is not null.
void CConfigurationComponent::SetComponent(CConfigComponent* component) {
    m_liveness = component == nullptr
                     ? nullptr
                     : configuration::ConfigLiveness::Of(component->GetConfiguration());
    Point(component);
}

// Pointer and serial must change together, since Run passes both to IsAlive. For null the serial
// is 0 and m_liveness, which may itself be null, is not touched.
void CConfigurationComponent::Point(CConfigComponent* component) {
    m_component = component;
    m_serial = component == nullptr ? 0 : m_liveness->Track(component);
}

template <class Work> HRESULT CConfigurationComponent::Run(Work&& work) {
    try {
        // The lock is entered before m_component and m_serial are read, as another thread may
        // re-point them in put_Name. The call object lives inside the try block, so the lock is
        // left before a handler runs.
        configuration::LiveCall call(m_liveness);
        if (!call || !m_liveness->IsAlive(m_component, m_serial))
            return E_UNEXPECTED;
        return work(*m_component);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CConfigurationComponent::GetAttribute(BSTR Name, VARIANT_BOOL bIgnoreSuper, BSTR* pRetval) {
    // Cleared before Run, so the caller finds null on each failure, including E_UNEXPECTED. The
    // null pointer check sits inside Run, so an object whose component is gone answers
    // E_UNEXPECTED even to a null pointer.
    if (pRetval != nullptr)
        *pRetval = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pRetval == nullptr)
            return E_POINTER;
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        if (!name)
            return E_VTL_NOTFOUND;
        // "Name" is answered from the component itself before the attribute lookup, so an
        // attribute with exactly that name cannot be read here.
        if (*name == "Name")
            return configuration::ReturnConfigText(component.GetName(), pRetval);
        const std::optional<std::string> value =
            component.GetAttributeValue(*name, bIgnoreSuper != VARIANT_FALSE, false, kOwnLayer);
        // An attribute with an empty value still counts as found; only an absent one gives
        // E_VTL_NOTFOUND.
        return value ? configuration::ReturnConfigText(*value, pRetval) : E_VTL_NOTFOUND;
    });
}

// Keeps an own value only where it differs from what is inherited. Say the parent layer holds "10"
// and this profile "20": setting "10" removes the own value, sees "10" show through and stops,
// while setting "30" removes it, still sees "10" and creates "30". The last parameter is ignored.
HRESULT CConfigurationComponent::SetAttribute(BSTR Name, BSTR value, VARIANT_BOOL) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        // Counts progress for the log line: an error thrown by RemoveAttribute is logged as Pos=2,
        // one thrown by CreateAttribute as Pos=5. The inner handler also catches allocation
        // failures in these steps, so they give E_FAIL instead of Run's E_OUTOFMEMORY.
        int step = 0;
        try {
            const std::optional<std::string> name = configuration::BstrToConfigText(Name);
            const std::optional<std::string> text = configuration::BstrToConfigText(value);
            // Refused before anything is removed, so a refusal leaves the old value in place.
            if (!name || !text || !Configuration::IsValidName(*name) ||
                !Configuration::IsValidValue(*text) || IsReservedAttributeName(*name))
                return E_FAIL;
            std::optional<std::string> visible =
                component.GetAttributeValue(*name, false, false, kOwnLayer);
            step = 1;
            // An absent attribute does not equal an empty text, so setting "" on a missing name
            // goes on to create it.
            if (visible == text)
                return S_OK;
            step = 2;
            component.RemoveAttribute(*name, kOwnLayer, nullptr);
            step = 3;
            // What shows now comes from a more general layer or a super component.
            visible = component.GetAttributeValue(*name, false, false, kOwnLayer);
            step = 4;
            if (visible == text)
                return S_OK;
            step = 5;
            const bool stored = component.CreateAttribute(*name, *text, true, kOwnLayer) != nullptr;
            step = 6;
            return stored ? S_OK : E_FAIL;
        } catch (...) {
            errplog(kSetAttributeFailed,
                    "CConfigurationComponent::SetAttribute(\"%s\",\"%s\") : unhandled exception "
                    "(Pos=%d)",
                    platform::com::BstrToAnsi(Name).c_str(),
                    platform::com::BstrToAnsi(value).c_str(), step);
            return E_FAIL;
        }
    });
}

HRESULT CConfigurationComponent::RemoveAttribute(BSTR Name) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        // S_OK does not mean the name is gone: only the own layer is changed, and a value from a
        // more general layer or a super component may show again.
        return name && component.RemoveAttribute(*name, kOwnLayer, nullptr) ? S_OK : E_FAIL;
    });
}

HRESULT CConfigurationComponent::CreateAttribute(BSTR Name) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        return name && component.CreateAttribute(*name, "", false, kOwnLayer) ? S_OK : E_FAIL;
    });
}

// Takes a name (VT_BSTR) or a zero-based index (VT_I4); other variant types are refused without
// conversion. The index follows the iterators' order: with children "beta" and "Alpha", 0 gives
// "Alpha", 1 gives "beta" and 2 gives E_VTL_NOTFOUND.
HRESULT CConfigurationComponent::GetChildComponent(VARIANT Name, VARIANT_BOOL bIgnoreSuper,
                                                   IConfigurationComponent** ppComponent) {
    if (ppComponent != nullptr)
        *ppComponent = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppComponent == nullptr)
            return E_POINTER;
        const bool ignoreSuper = bIgnoreSuper != VARIANT_FALSE;
        CConfigComponent* child = nullptr;
        if (Name.vt == VT_BSTR) {
            const std::optional<std::string> name = configuration::BstrToConfigText(Name.bstrVal);
            if (name)
                child = component.FindChildComponent(*name, ignoreSuper, false, kOwnLayer);
        } else if (Name.vt == VT_I4) {
            const std::vector<CConfigComponent*> children = VisibleChildren(component, ignoreSuper);
            if (Name.lVal >= 0 && static_cast<std::size_t>(Name.lVal) < children.size())
                child = children[static_cast<std::size_t>(Name.lVal)];
        } else {
            return E_INVALIDARG;
        }
        return child ? Create(child, ppComponent) : E_VTL_NOTFOUND;
    });
}

// Counts the same list GetAttributeIterator walks for the same flag, so the two agree as long as
// the tree does not change in between.
HRESULT CConfigurationComponent::GetAttributeCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pRes == nullptr)
            return E_POINTER;
        *pRes =
            static_cast<LONG>(VisibleAttributes(component, bIgnoreSuper != VARIANT_FALSE).size());
        return S_OK;
    });
}

// With the same flag, the valid indexes for GetChildComponent run from 0 to this count minus 1,
// until the tree changes.
HRESULT CConfigurationComponent::GetComponentCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pRes == nullptr)
            return E_POINTER;
        *pRes = static_cast<LONG>(VisibleChildren(component, bIgnoreSuper != VARIANT_FALSE).size());
        return S_OK;
    });
}

HRESULT CConfigurationComponent::GetSuper(IConfigurationComponent** ppRet) {
    if (ppRet != nullptr)
        *ppRet = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppRet == nullptr)
            return E_POINTER;
        CConfigComponent* super = component.GetSuper(false, kOwnLayer);
        // Each call wraps the super in a new object, so comparing interface pointers does not tell
        // whether two results are the same component.
        return super ? Create(super, ppRet) : E_VTL_NOTFOUND;
    });
}

HRESULT CConfigurationComponent::GetAttributeIterator(VARIANT_BOOL bIgnoreSuper,
                                                      IConfigurationAttributeIterator** ppIter) {
    if (ppIter != nullptr)
        *ppIter = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppIter == nullptr)
            return E_POINTER;
        // The iterator receives its own share of the liveness record, so it does not depend on
        // this object staying alive.
        return MakeIterator<CConfigurationAttributeIterator>(
            m_liveness, VisibleAttributes(component, bIgnoreSuper != VARIANT_FALSE), ppIter);
    });
}

HRESULT CConfigurationComponent::GetComponentIterator(VARIANT_BOOL bIgnoreSuper,
                                                      IConfigurationComponentIterator** ppIter) {
    if (ppIter != nullptr)
        *ppIter = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppIter == nullptr)
            return E_POINTER;
        return MakeIterator<CConfigurationComponentIterator>(
            m_liveness, VisibleChildren(component, bIgnoreSuper != VARIANT_FALSE), ppIter);
    });
}

HRESULT CConfigurationComponent::GetSubIterator(IConfigurationComponentIterator** ppIter) {
    if (ppIter != nullptr)
        *ppIter = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppIter == nullptr)
            return E_POINTER;
        std::vector<CConfigComponent*> subs;
        // The sub components keep the order GetSubComponents fills in; they are not sorted by name
        // as children are.
        component.GetSubComponents(subs, false, kOwnLayer);
        return MakeIterator<CConfigurationComponentIterator>(m_liveness, subs, ppIter);
    });
}

HRESULT CConfigurationComponent::GetSuperIterator(IConfigurationComponentIterator** ppIter) {
    if (ppIter != nullptr)
        *ppIter = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppIter == nullptr)
            return E_POINTER;
        std::vector<CConfigComponent*> chain;
        // The chain is passed on unsorted, since ordering it by name would lose the sequence of
        // supers.
        component.GetSuperChain(chain, false, kOwnLayer);
        return MakeIterator<CConfigurationComponentIterator>(m_liveness, chain, ppIter);
    });
}

HRESULT CConfigurationComponent::CreateChild(BSTR Name, IConfigurationComponent** ppRet) {
    if (ppRet != nullptr)
        *ppRet = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (ppRet == nullptr)
            return E_POINTER;
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        CConfigComponent* child = name ? component.CreateChild(*name, true, kOwnLayer) : nullptr;
        return child ? Create(child, ppRet) : E_FAIL;
    });
}

HRESULT CConfigurationComponent::RemoveChild(BSTR Name) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        if (!name)
            return E_FAIL;
        // Removes only the own layer's part, then looks again with supers included. A child that
        // still shows gives E_ACCESSDENIED even if its own part was removed; one that existed only
        // here gives S_OK, and one found nowhere gives E_FAIL.
        const bool removed = component.RemoveChild(*name, kOwnLayer, nullptr);
        if (component.FindChildComponent(*name, false, false, kOwnLayer) != nullptr)
            return E_ACCESSDENIED;
        return removed ? S_OK : E_FAIL;
    });
}

HRESULT CConfigurationComponent::get_Name(BSTR* pName) {
    if (pName != nullptr)
        *pName = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        // This and the other property getters answer a null pointer with E_INVALIDARG, where
        // methods such as GetAttribute answer E_POINTER.
        if (pName == nullptr)
            return E_INVALIDARG;
        return configuration::ReturnConfigText(component.GetName(), pName);
    });
}

HRESULT CConfigurationComponent::put_Name(BSTR Name) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        // Renaming goes through the parent, so a component without one cannot be renamed. The
        // parent is fetched first because the component reference may be dead after Rename.
        CConfigComponent* parent = component.GetParent();
        const std::optional<std::string> name = configuration::BstrToConfigText(Name);
        if (parent == nullptr || !name ||
            !parent->Rename(component.GetName(), *name, true, false, kOwnLayer))
            return E_FAIL;
        // The old component may be gone now; the object follows the renamed copy.
        Point(parent->FindChildComponent(*name, true, false, kOwnLayer));
        // Tests the new pointer: if the renamed component is not found, the object is left
        // wrapping nothing and the call fails.
        return m_component ? S_OK : E_FAIL;
    });
}

// The bool is mapped explicitly because VARIANT_TRUE is -1, not 1.
HRESULT CConfigurationComponent::get_Abstract(VARIANT_BOOL* pRet) {
    if (pRet != nullptr)
        *pRet = VARIANT_FALSE;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pRet == nullptr)
            return E_INVALIDARG;
        *pRet = component.IsAbstract(false, kOwnLayer) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CConfigurationComponent::put_Abstract(VARIANT_BOOL Abstract) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        // Any nonzero value counts as true, so a client that passes 1 is understood.
        return component.SetAbstract(Abstract != VARIANT_FALSE, kOwnLayer) ? S_OK : E_FAIL;
    });
}

// Links by full path name rather than by pointer, so the path is looked up from this component's
// side. A null pSuper clears the link.
HRESULT CConfigurationComponent::SetSuper(IConfigurationComponent* pSuper) {
    // Can be read without the lock because m_liveness is set once, before the object is handed
    // out.
    if (m_liveness == nullptr)
        return E_UNEXPECTED;
    // The super's path is read before this configuration's lock is taken: the super may belong
    // to another configuration, whose lock must never be waited for while holding this one.
    std::optional<std::string> path;
    if (pSuper != nullptr) {
        BSTR fullPath = nullptr;
        const HRESULT hr = pSuper->GetFullPathName(&fullPath);
        if (SUCCEEDED(hr))
            path = configuration::BstrToConfigText(fullPath);
        // Runs whether or not the call succeeded; SysFreeString accepts null.
        SysFreeString(fullPath);
        // Must return here: further down an empty path means that the link is to be cleared, so a
        // failed read would otherwise remove the existing super.
        if (!path)
            return E_FAIL;
    }
    return Run([&](CConfigComponent& component) -> HRESULT {
        const bool done =
            path ? component.SetSuper(*path, true, kOwnLayer) : component.ClearSuper(kOwnLayer);
        return done ? S_OK : E_FAIL;
    });
}

HRESULT CConfigurationComponent::GetFullPathName(BSTR* pName) {
    if (pName != nullptr)
        *pName = nullptr;
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pName == nullptr)
            return E_INVALIDARG;
        return configuration::ReturnConfigText(component.GetFullPathName(), pName);
    });
}

// The result is not cleared beforehand, so on failure the caller's variable keeps its old content.
HRESULT CConfigurationComponent::GetProfile(LONG* pProfile) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        if (pProfile == nullptr)
            return E_INVALIDARG;
        *pProfile = component.NextOwnLayer(kOwnLayer);
        return S_OK;
    });
}

HRESULT CConfigurationComponent::Publish() {
    return Run([&](CConfigComponent& component) -> HRESULT {
        // Publishing goes from layer 0 to layer 1, and with a single layer there is no layer 1.
        if (component.GetLayerCount() < 2)
            return E_FAIL;
        return component.GetConfiguration()->Publish(&component, kOwnLayer, kParentLayer) ? S_OK
                                                                                          : E_FAIL;
    });
}

// Saves the whole configuration, not just this component, and ignores the flag.
HRESULT CConfigurationComponent::Save(VARIANT_BOOL) {
    return Run([&](CConfigComponent& component) -> HRESULT {
        return component.GetConfiguration()->Save() ? S_OK : E_FAIL;
    });
}

// The outcome of the purge is dropped, but an error it throws still reaches Run and comes back as
// E_FAIL.
HRESULT CConfigurationComponent::Purge() {
    return Run([&](CConfigComponent& component) -> HRESULT {
        // Whether anything was purged does not matter to the caller; a store failure does.
        component.GetConfiguration()->PurgeProfile(&component, false, kParentLayer);
        return S_OK;
    });
}

// Drops the own layer's part through the parent, so inherited data can show again; S_OK comes back
// even if there was nothing to drop. The object is not re-pointed, so if the component is deleted,
// later calls answer E_UNEXPECTED.
HRESULT CConfigurationComponent::RestoreDefaults() {
    return Run([&](CConfigComponent& component) -> HRESULT {
        CConfigComponent* parent = component.GetParent();
        if (parent == nullptr)
            return E_FAIL;
        // The component may be deleted by this, so it is not touched afterwards.
        parent->RemoveChild(component.GetName(), kOwnLayer, nullptr);
        return S_OK;
    });
}
