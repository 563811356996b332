#include "types/dbp_public_func.h"

#include "base/error_log.h"
#include "functions/framework/pubfunc_hash.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"
#include "types/proc_run.h"

CDbpPublicFuncList::CDbpPublicFuncList(ISession* session, VTL_DB_WD* context)
    : CPublicFuncList(session), m_context(context) {
    if (m_context != nullptr)
        m_context->setCU(session);
}

CDbpPublicFuncList::~CDbpPublicFuncList() = default;

CPublicFuncDBP::CPublicFuncDBP(CDbpPublicFuncList* list, const char* name, int flags)
    : CPublicFuncVTL(list, name, flags) {}

CPublicFuncDBP::~CPublicFuncDBP() = default;

void CPublicFuncDBP::SetTarget(const char* target) {
    m_target = target ? target : "";
    m_displayName.clear();
    m_displayNameHasModule = false;
}

VTL_DB_WD* CPublicFuncDBP::ModuleContext() const {
    const auto* list = static_cast<const CDbpPublicFuncList*>(GetList());
    return list ? list->GetContext() : nullptr;
}

bool CPublicFuncDBP::TargetIsProcedure() const {
    return proc_isprocedure(ModuleContext(), m_target.c_str());
}

int CPublicFuncDBP::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    if (proc_isprocedure(context, m_target.c_str()))
        return proc_run(context, m_target.c_str(), argument, text);
    // The session's dispatcher answers so while it has no object model.
    constexpr int kNoDispatcher = -117;
    ISession* session = GetUser();
    if (session == nullptr)
        return kNoDispatcher;
    return session->DispatchFunction(context, m_target.c_str(), argument, text);
}

int CPublicFuncDBP::CheckCondition(VTL_DB_WD* context, const char* argument) {
    constexpr int kAllStates = kStateHidden | kStateDisabled | kStateChecked;
    const int state = CommonCheckCondition(context, argument);
    if ((state & kAllStates) == kAllStates)
        return state;
    const VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd != nullptr && (wd->callFlags & kModeBuildingMenu) != 0 && (state & kStateHidden) != 0)
        return state;
    if (TargetIsProcedure())
        return state;
    CObjectModel* objectModel = GetObjectModel();
    CPublicFuncList* list = GetList();
    if (objectModel == nullptr || list == nullptr)
        return state;
    // A target that leads back to this declaration would ask itself without end: the session's
    // call depth bounds the chain as it bounds calls.
    if (list->GetCallDepth() >= CPublicFuncList::kMaxCallDepth) {
        errplog(5154, "%s, Func:\"%s\" call depth exceeded",
                wd != nullptr ? const_cast<VTL_DB_WD*>(wd)->getFolderName() : "???", GetName());
        return state;
    }
    const char* targetArgument =
        argument != nullptr && argument[0] != '\0' ? argument : get_argDefault();
    list->IncCallDepth();
    const int target = objectModel->CheckCondition(context, m_target.c_str(), targetArgument);
    list->DecCallDepth();
    return state | target;
}

int CPublicFuncDBP::Print(FILE* stream) {
    if (stream == nullptr)
        return -1;
    if (GetNameLength() > 0) {
        std::fprintf(stream, "%-32s (L:%2.2d,H:%3.3d) ", CPublicFuncVTL::GetName(), GetNameLength(),
                     static_cast<int>(GetHash() % kPubFuncBuckets));
    }
    std::fprintf(stream, " \t-> %s", m_target.c_str());
    if (const char* argument = get_argDefault())
        std::fprintf(stream, " arg=\"%s\"", argument);
    if (TargetIsProcedure())
        std::fputs("   !! procedure !! ", stream);
    std::fputs("\n", stream);
    return 0;
}

const char* CPublicFuncDBP::GetName() {
    // A declaration may come before its procedure in the file, and the table asks for the name
    // while the file is still loading: a name built without the module is built again once the
    // target turns out to be a procedure. One that names the module is final.
    if (!m_displayNameHasModule) {
        const bool procedure = TargetIsProcedure();
        if (m_displayName.empty() || procedure) {
            m_displayName = std::string(CPublicFuncVTL::GetName()) + "->" + m_target;
            if (procedure)
                m_displayName += std::string("[") + ModuleContext()->getModuleName() + "]";
            m_displayNameHasModule = procedure;
        }
    }
    return m_displayName.c_str();
}
