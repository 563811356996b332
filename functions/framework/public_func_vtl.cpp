// The public function's registration data, its default slots and the way to its session.
#include "functions/framework/public_func_vtl.h"

#include "functions/framework/pubfunc_hash.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

namespace {

std::string UpperAToZ(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

const char* NullWhenEmpty(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

void SetUnlessEmpty(std::string& field, const char* text) {
    if (text != nullptr && text[0] != '\0')
        field = text;
}

} // namespace

CPublicFuncVTL::CPublicFuncVTL(CPublicFuncList* owner, const char* name, int flags)
    : m_name(name ? name : ""), m_upperName(UpperAToZ(m_name)),
      m_nameLength(static_cast<int>(m_name.size())),
      m_hash(pubfunc_hash(m_upperName.c_str(), m_nameLength)), m_flags(flags), m_owner(owner) {}

CPublicFuncVTL::~CPublicFuncVTL() = default;

int CPublicFuncVTL::AddNameTo(std::vector<std::string>& list) {
    if (m_name.empty())
        return -1;
    list.push_back(m_name);
    return 0;
}

int CPublicFuncVTL::Print(FILE* stream) {
    if (stream == nullptr)
        return -1;
    if (!m_name.empty())
        std::fprintf(stream, "%-32s (L:%2.2d,H:%3.3d) ", m_name.c_str(), m_nameLength,
                     static_cast<int>(m_hash % kPubFuncBuckets));
    std::fputs("\n", stream);
    return 0;
}

int CPublicFuncVTL::CheckCondition(VTL_DB_WD* context, const char* argument) {
    return CommonCheckCondition(context, argument);
}

const char* CPublicFuncVTL::GetName() {
    return m_name.c_str();
}

int CPublicFuncVTL::CallPublic(VTL_DB_WD* context, const char* name, const char* argument,
                               const char* text) {
    if (m_owner == nullptr)
        return CPublicFuncList::kUnknownName;
    return m_owner->Call(context, name, argument, text);
}

char* CPublicFuncVTL::ExecuteStr(VTL_DB_WD*, const char*, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    return nullptr;
}

const char* CPublicFuncVTL::get_argDefault() const {
    return NullWhenEmpty(m_argDefault);
}

const char* CPublicFuncVTL::get_txtDefault() const {
    return NullWhenEmpty(m_txtDefault);
}

const char* CPublicFuncVTL::get_description() const {
    return NullWhenEmpty(m_description);
}

const char* CPublicFuncVTL::get_condition(int index) const {
    if (index < 0 || index > 2)
        return nullptr;
    return NullWhenEmpty(m_conditions[index]);
}

void CPublicFuncVTL::set_argDefault(const char* text) {
    SetUnlessEmpty(m_argDefault, text);
}

void CPublicFuncVTL::set_txtDefault(const char* text) {
    SetUnlessEmpty(m_txtDefault, text);
}

void CPublicFuncVTL::set_description(const char* text) {
    SetUnlessEmpty(m_description, text);
}

void CPublicFuncVTL::set_condition(int index, const char* text) {
    SetUnlessEmpty(m_conditions[(index % 3 + 3) % 3], text);
}

ISession* CPublicFuncVTL::GetUser() const {
    return m_owner ? m_owner->GetOwner() : nullptr;
}

CObjectModel* CPublicFuncVTL::GetObjectModel() const {
    return m_owner ? m_owner->GetObjectModel() : nullptr;
}

CDTY_VTL* CPublicFuncVTL::GetDty() const {
    return m_owner ? m_owner->GetDty() : nullptr;
}

std::string CPublicFuncVTL::GetText(const char* id) const {
    if (m_owner == nullptr)
        return id ? id : "";
    return m_owner->GetText(id);
}

SubstitutionResult CPublicFuncVTL::Substitute(VTL_DB_WD* context, const char* text) const {
    ISession* session = GetUser();
    if (session == nullptr || text == nullptr)
        return SubstitutionResult::Of(std::nullopt);
    return session->SubstituteFunctions(as_vtl_db_wd(context), text);
}

SubstitutionResult CPublicFuncVTL::Substitute(VTL_DB_WD* context, const char* text,
                                              SubstLineKind kind) const {
    ISession* session = GetUser();
    if (session == nullptr || text == nullptr)
        return SubstitutionResult::Of(std::nullopt);
    return session->SubstituteFunctions(as_vtl_db_wd(context), text, kind);
}

NamedRecordBuffer* CPublicFuncVTL::GetNamedRecordBuffers() const {
    ISession* session = GetUser();
    return session ? session->GetNamedRecordBuffers() : nullptr;
}

NamedSelection* CPublicFuncVTL::GetNamedSelections() const {
    ISession* session = GetUser();
    return session ? session->GetNamedSelectionRegistry() : nullptr;
}

IApplicationRole* CPublicFuncVTL::GetApplicationRole() const {
    ISession* session = GetUser();
    return session ? session->GetApplicationRole() : nullptr;
}
