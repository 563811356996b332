/*
 * Turns the methods of a .NET assembly into functions that can be looked up, checked and called by
 * name. Create resolves the module's name, makes sure the bridge works, loads the assembly with
 * its instance and callback state, and last has the bridge report the methods to a builder that
 * fills the list. The functions are given pointers to the assembly and the callback state, so both
 * must exist before the list is built. A Create that stops early leaves no list, which is why the
 * later operations test for one.
 */
#include "types/module_net.h"

#include "base/error_log.h"
#include "functions/framework/public_func_list.h"
#include "types/module_net_base.h"
#include "types/module_support.h"
#include "types/net_assembly.h"
#include "types/net_bridge.h"
#include "types/public_func_net.h"
#include "types/public_func_rights.h"

namespace {

// A method's description must equal this text exactly, case included, or the method is refused.
constexpr char kExposedMethod[] = "QXP Method";
constexpr int kConditionTexts = 3;

// Turns the exposed methods the bridge reports into functions of the list, refusing (with a log
// line) a wrongly described method and one with the wrong signature.
class FunctionListBuilder : public INetMethodSink {
public:
    FunctionListBuilder(CPublicFuncList& list, NetAssembly& assembly, CModuleNetBase& moduleBase,
                        const std::string& moduleName)
        : m_list(list), m_assembly(assembly), m_moduleBase(moduleBase), m_moduleName(moduleName) {}

    // A refused method is just skipped; the return value is void, so the walk over the remaining
    // methods goes on.
    void AddMethod(const NetMethod& method) override {
        if (method.desc != kExposedMethod) {
            errplog(13001, "Exposed QXP Method:%s argument should be \"%s\"  in Net module %s",
                    method.name.c_str(), kExposedMethod, m_moduleName.c_str());
            return;
        }
        if (!method.callable) {
            errplog(13000,
                    "Invalid function:%s in Assembly %s. Exposed Net function must return Int32 "
                    "type and only have one argument and the type is String type ",
                    method.name.c_str(), m_moduleName.c_str());
            return;
        }
        const int flags =
            method.rights.empty() ? 0 : static_cast<int>(public_func_rights(method.rights.c_str()));
        auto function = std::make_unique<CPublicFuncNet>(&m_list, method.name.c_str(), &m_assembly,
                                                         &m_moduleBase, flags);
        CPublicFuncNet* added = function.get();
        // Until add returns 0 the unique_ptr still owns the function and deletes it on this
        // return. The raw pointer stays usable below because release gives up ownership without
        // deleting.
        if (m_list.add(added) != 0)
            return;
        function.release(); // the list owns it now
        if (!method.defaultArgument.empty())
            added->set_argDefault(method.defaultArgument.c_str());
        // Any other number of texts leaves all conditions unset. Empty texts are passed over but
        // keep their place: an empty first text and "A" as the second set condition 1 only.
        if (method.conditions.size() == kConditionTexts) {
            for (int i = 0; i < kConditionTexts; ++i) {
                if (!method.conditions[i].empty())
                    added->set_condition(i, method.conditions[i].c_str());
            }
        }
    }

private:
    // The builder only borrows these four references, so it must not outlive the
    // CreateFunctionList call that makes it.
    CPublicFuncList& m_list;
    NetAssembly& m_assembly;
    CModuleNetBase& m_moduleBase;
    const std::string& m_moduleName;
};

} // namespace

CModuleNet::CModuleNet(ISession* session) : CModuleBase(session) {}

// Defined here because the header only forward-declares the types that the unique_ptr members
// delete.
CModuleNet::~CModuleNet() = default;

const char* CModuleNet::Name() {
    return m_moduleName.c_str();
}

int CModuleNet::Create(IConfigurationComponent* component) {
    if (component == nullptr)
        return -1;
    ISession* session = GetSession();
    // Keeps an empty name, answered with 0, apart from an attribute that could not be read,
    // answered with -1.
    const int named = ReadModuleName(component, session, m_moduleName) ? 0 : -1;
    if (m_moduleName.empty())
        return named;
    if (m_context.getCU() == nullptr)
        m_context.setCU(session);
    std::string cause;
    if (!NetBridgeReady(cause)) {
        errplog(13001, "Net module %s cannot be loaded: %s", m_moduleName.c_str(), cause.c_str());
        return -1;
    }
    // Held locally until both steps have answered 1, so a failed load does not replace m_assembly.
    auto assembly = std::make_unique<NetAssembly>();
    if (assembly->LoadNetAssembly(m_moduleName) != 1 || assembly->CreateInstance() != 1)
        return -1;
    m_assembly = std::move(assembly);
    m_moduleBase = std::make_unique<CModuleNetBase>();
    // A plug-in without SetModuleBase works, but cannot call back.
    m_assembly->SetNetModuleBase(*m_moduleBase);
    // Other codes of the bridge are folded into -1, for example 1000 from a failed walk.
    return CreateFunctionList() == 1 ? 1 : -1;
}

int CModuleNet::CreateFunctionList() {
    m_functions = std::make_unique<CPublicFuncList>(GetSession());
    FunctionListBuilder builder(*m_functions, *m_assembly, *m_moduleBase, m_moduleName);
    return m_assembly->ListMethods(builder);
}

int CModuleNet::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) {
    // The caller's session, folder and the like are set on a copy, not on m_context.
    VTL_DB_WD copy(m_context);
    TakeOverCallerContext(copy, context, true);
    int result = -1;
    if (m_functions != nullptr && name != nullptr && *name != '\0')
        result = m_functions->Call(&copy, name, argument, text);
    // These two lines carry no blank before the module name.
    TraceModule(GetSession(), result >= 0 ? kTraceModuleCallSucceeded : kTraceModuleCallFailed,
                result >= 0 ? "CallFunction succeeded in" : "CallFunction failed in", m_moduleName,
                name);
    return result;
}

bool CModuleNet::FindFunction(VTL_DB_WD*, const char* name) {
    TraceModule(GetSession(), kTraceModuleFind, "FindFunction in ", m_moduleName, name);
    return m_functions != nullptr && m_functions->Find(name) != nullptr;
}

int CModuleNet::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    if (m_functions == nullptr || name == nullptr || *name == '\0')
        return CPublicFuncList::kUnknownCondition;
    // Unlike CallFunction, this passes the caller's context straight on, without a copy.
    return m_functions->CheckCondition(context, name, argument);
}

void CModuleNet::dump(std::vector<std::string>&) {}

void CModuleNet::dump(std::FILE* stream) {
    if (m_functions != nullptr)
        m_functions->Print(stream);
}
