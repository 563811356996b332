/*
 * Reads an element type's rights attributes in Init and turns them, on the first request, into one
 * cached record for the user's groups. GetObjectRights fetches the groups; ComputeRights first
 * climbs to the topmost element type and then refines the default word, the group bits and the
 * default names on the way down. Init must have run for the type and its parents before that
 * request, since a record once made is not computed again. Function and menu calls go on to the
 * base class, traced except for CheckFunction.
 */
#include "types/element_type.h"

#include "base/ansi_case.h"
#include "base/rights_letters.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "types/component_text.h"
#include "types/default_slot.h"
#include "types/object_rights.h"
#include "types/type_trace.h"

#include <string_view>

namespace {

// The read right in each of the three ten-bit fields: what an office client keeps of an
// engineering document type.
constexpr std::uint32_t kOfficeRightsCut = 0x100401;

// Places one ten-bit field in the default rights word: shift 10 puts the group's bits at 10 to 19.
struct RightsField {
    const char* name;
    int shift;
};
constexpr RightsField kRightsFields[] = {
    {"OwnerRights", 0}, {"GroupRights", 10}, {"DefaultRights", 20}};
constexpr const char* kSubstitutedNames[] = {"DefaultGroup", "DefaultWorldGroup", "DefaultOwner"};

// Both the configured groups and the user's groups pass through here, so their names match without
// regard to case.
std::string GroupKey(std::string name) {
    base::ansi_upper(name);
    return name;
}

// The parent's value when the type has none of its own.
std::string Inherited(const std::string& own, const std::string& parents) {
    // An attribute that is present but empty also takes the parent's value, so a type cannot blank
    // out an inherited default.
    return own.empty() ? parents : own;
}

} // namespace

CElementType::CElementType(ISession* session) : CModuleContainer(session) {}

CElementType::~CElementType() = default;

bool CElementType::Init(IConfigurationComponent* component, CModuleContainer* parent) {
    DefaultSlot slot(m_session, &CObjectModel::DefaultElementType);
    if (!CModuleContainer::Init(component, parent, slot.Get()))
        return false;
    return ReadRightsAttributes(component);
}

bool CElementType::ReadRightsAttributes(IConfigurationComponent* component) {
    if (component == nullptr)
        return false;
    for (const char* name : kSubstitutedNames) {
        std::string value;
        if (!ReadOwnAttribute(component, name, value))
            continue;
        CComBSTR substituted;
        // When there is no session or the substitution fails, the value stays as configured.
        if (m_session != nullptr &&
            SUCCEEDED(m_session->Substitute(CComBSTR(std::string_view(value)), &substituted)))
            value = platform::com::BstrToAnsi(substituted);
        m_rightsAttributes[name] = value;
    }
    for (const RightsField& field : kRightsFields) {
        std::string value;
        if (ReadOwnAttribute(component, field.name, value))
            m_rightsAttributes[field.name] = value;
    }

    CComPtr<IConfigurationComponent> rights = OwnChildComponent(component, "Rights");
    CComPtr<IConfigurationAttributeIterator> iterator;
    // A type without a "Rights" child is valid: it changes no group's rights and takes them from
    // its parent.
    if (rights == nullptr || FAILED(rights->GetAttributeIterator(VARIANT_TRUE, &iterator)) ||
        iterator == nullptr)
        return true;
    for (HRESULT step = S_OK; SUCCEEDED(step); step = iterator->Next()) {
        std::string group;
        std::string text;
        if (!ReadIteratorAttribute(iterator, group, text))
            break;
        // A value that is no rights text grants and denies nothing.
        const RightBits bits(text.c_str());
        // Names that differ only in case share one key, and the later entry replaces the earlier
        // one whole.
        m_groupRights[GroupKey(group)] = {bits.Granted(), bits.Denied()};
    }
    return true;
}

int CElementType::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                               const char* text) {
    TraceTypeCall(m_session, kTraceCallFunction, *this, name);
    return CModuleContainer::CallFunction(context, name, argument, text);
}

CModuleBase* CElementType::FindFunction(VTL_DB_WD* context, const char* name) {
    TraceTypeCall(m_session, kTraceFindFunction, *this, name);
    return CModuleContainer::FindFunction(context, name);
}

int CElementType::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    return CModuleContainer::CheckFunction(context, name, argument);
}

int CElementType::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first,
                            menu_stack& menus) {
    TraceTypeCall(m_session, kTraceBuildMenu, *this, name);
    return CModuleContainer::BuildMenu(context, name, first, menus);
}

const CObjectRights* CElementType::GetObjectRights() {
    if (m_rights == nullptr) {
        std::vector<std::string> groups;
        // Without a session the group list stays empty and the user's rights come out as 0.
        if (m_session != nullptr)
            m_session->GetAllGroupsList(groups);
        ComputeRights(groups);
    }
    return m_rights.get();
}

std::uint32_t CElementType::GetDefaultRightBits() {
    return GetObjectRights()->GetDefaultRightBits();
}

std::string CElementType::RightsAttribute(const char* name) const {
    const auto found = m_rightsAttributes.find(name);
    return found != m_rightsAttributes.end() ? found->second : std::string();
}

const CObjectRights* CElementType::ComputeRights(const std::vector<std::string>& groups) {
    // A parent is reached from each of its derived types, but does its work only once.
    if (m_rights != nullptr)
        return m_rights.get();
    const CObjectRights* parentRecord = nullptr;
    m_accumulated.clear();
    // A parent of another kind, or none, ends the climb, and the accumulation starts from nothing.
    // The same group list is passed up, so that the parent's bits cover the same groups.
    if (auto* parent = dynamic_cast<CElementType*>(m_parent)) {
        parentRecord = parent->ComputeRights(groups);
        m_accumulated = parent->m_accumulated;
    }

    std::uint32_t userRights = 0;
    for (const std::string& group : groups) {
        const std::string key = GroupKey(group);
        // Creates the entry with 0 for a group that no parent has seen.
        std::uint32_t& bits = m_accumulated[key];
        const auto entry = m_groupRights.find(key);
        // Denied bits go first, then granted ones are set, so a right in both ends up granted:
        // inherited 0111 with 0010 denied and 1000 granted gives 1101.
        if (entry != m_groupRights.end())
            bits = (bits & ~entry->second.second) | entry->second.first;
        // The groups are joined by OR: a right denied to one group remains if another of the
        // user's groups has it.
        userRights |= bits;
    }

    std::uint32_t word = parentRecord != nullptr ? parentRecord->GetDefaultRightBits() : 0;
    // Each field starts from the parent's bits and changes only where this type grants or denies:
    // a granted bit 1 in "GroupRights" becomes 1 << 10 = 0x400 in the word.
    for (const RightsField& field : kRightsFields) {
        const RightBits bits(RightsAttribute(field.name).c_str());
        word = (word & ~(bits.Denied() << field.shift)) | bits.Granted() << field.shift;
    }

    IApplicationRole* role = m_session != nullptr ? m_session->GetApplicationRole() : nullptr;
    // The cut comes after the accumulation and touches only this record's user rights.
    // m_accumulated keeps the full bits, so derived types do not inherit the cut.
    if (role != nullptr && role->IsOffice() && role->IsEngineeringDocType(m_name.c_str()))
        userRights &= kOfficeRightsCut;

    // Reads one text from the parent's record, which already holds what that parent inherited, so
    // looking one level up is enough.
    const auto parentValue = [parentRecord](const std::string& (CObjectRights::*get)() const) {
        return parentRecord != nullptr ? (parentRecord->*get)() : std::string();
    };
    m_rights = std::make_unique<CObjectRights>(
        word, userRights,
        Inherited(RightsAttribute("DefaultGroup"), parentValue(&CObjectRights::GetDefaultGroup)),
        Inherited(RightsAttribute("DefaultOwner"), parentValue(&CObjectRights::GetDefaultOwner)),
        Inherited(RightsAttribute("DefaultWorldGroup"),
                  parentValue(&CObjectRights::GetDefaultWorldGroup)));
    return m_rights.get();
}

void CElementType::DumpRights(std::FILE* stream) {
    if (stream == nullptr)
        return;
    std::fprintf(stream, "\n\n\tElement=\"%s\"", m_name.c_str());
    // Computes the record if this is the first request, so a dump also fixes the rights for later
    // calls.
    const CObjectRights* record = GetObjectRights();
    std::fprintf(stream, "\n\t\t\"DefaultGroup =%s\"", record->GetDefaultGroup().c_str());
    std::fprintf(stream, "\n\t\t\"DefWorldGroup=%s\"", record->GetDefaultWorldGroup().c_str());
    std::fprintf(stream, "\n\t\t\"DefaultOwner =%s\"", record->GetDefaultOwner().c_str());
    const std::uint32_t word = record->GetDefaultRightBits();
    // The shifts bring each field down to bit 0, where rights_print gets it like the unshifted
    // owner field; the complement is passed along with it, marking what is not granted.
    const struct {
        const char* name;
        std::uint32_t bits;
    } lines[] = {{"OwnerRights", word},
                 {"GroupRights", word >> 10},
                 {"DefaultRights", word >> 20},
                 {"Current Users ElementTypeRights", record->GetUserRights()}};
    for (const auto& line : lines) {
        std::fputs("\n\t\t", stream);
        rights_print(stream, line.name, line.bits, ~line.bits);
    }
}
