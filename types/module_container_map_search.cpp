// The container map's searches of the module that defines a function or menu: up a type's
// parents, and through the applications of a document type.
#include "types/module_container_map.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/document_type.h"
#include "types/module_container.h"
#include "types/object_model.h"

namespace {

// Stands in an empty string for null, since the trace and log calls print names with %s, which
// must not receive a null pointer.
const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

// Walks from the start container up through GetParent and returns the first container that has the
// name, together with its module, so a type's own definition hides one of the same name higher up.
// Without a context nothing is searched. If the context has no active element, the walk starts at
// the container for typeName; otherwise typeName and defaultContainer play no part.
FoundModule CModuleContainerMap::FindInChain(Search search, const char* typeName, const char* name,
                                             VTL_DB_WD* context,
                                             CModuleContainer* defaultContainer) {
    if (context == nullptr)
        return {nullptr, nullptr};
    // A search from inside a type starts above it.
    CModuleContainer* container = context->GetActElement()
                                      ? context->GetActElement()->GetParent()
                                      : FindContainer(typeName, defaultContainer);
    while (container != nullptr) {
        // The element is set before the lookup and stays set after the return, on a hit as on a
        // miss. Take a chain A, B, C with A active and the name defined in C: the walk sets B,
        // then C, and returns C. A further search on the same context would start above C, so a
        // caller that still needs the old element has to save it first.
        context->SetActElement(container);
        CModuleBase* module = search == Search::Function ? container->FindFunction(context, name)
                                                         : container->FindMenu(context, name);
        if (module != nullptr)
            return {container, module};
        container = container->GetParent();
        if (container != nullptr)
            CObjectModel::TraceDebug(nullptr, 0,
                                     search == Search::Function
                                         ? "Suche nach Funktion %s beim Parent: %s\n"
                                         : "Suche nach Men\xFC %s beim Parent: %s\n",
                                     Text(name), container->GetName().c_str());
    }
    return {nullptr, nullptr};
}

// Leaves the context's active element at the last container searched, as FindInChain does; it is
// not put back here.
FoundModule CModuleContainerMap::FindFunction(const char* typeName, const char* name,
                                              VTL_DB_WD* context,
                                              CModuleContainer* defaultContainer) {
    return FindInChain(Search::Function, typeName, name, context, defaultContainer);
}

FoundModule CModuleContainerMap::FindMenu(const char* typeName, const char* name,
                                          VTL_DB_WD* context, CModuleContainer* defaultContainer) {
    return FindInChain(Search::Menu, typeName, name, context, defaultContainer);
}

FoundModule CModuleContainerMap::FindFunctionInApplications(const char* docTypeName,
                                                            const char* name, VTL_DB_WD* context) {
    return FindInApplications(Search::Function, docTypeName, name, context);
}

FoundModule CModuleContainerMap::FindMenuInApplications(const char* docTypeName, const char* name,
                                                        VTL_DB_WD* context) {
    return FindInApplications(Search::Menu, docTypeName, name, context);
}

// Picks one application for the name and searches only its chain. Candidates are tried in the
// order GetApplications lists them, with the default application last. The pair is empty when no
// document type with applications is reached, when no candidate supports the name, or when the
// chosen application's chain lacks it.
FoundModule CModuleContainerMap::FindInApplications(Search search, const char* docTypeName,
                                                    const char* name, VTL_DB_WD* context) {
    const bool functions = search == Search::Function;
    CModuleContainer* type = FindContainer(docTypeName, DefaultOf(CModuleContainer::kDocumentType));
    // A document type without applications of its own uses those of its nearest parent.
    while (type != nullptr && type->GetKind() == CModuleContainer::kDocumentType &&
           !static_cast<CDocumentType*>(type)->HasApplications())
        type = type->GetParent();
    // The climb can end at null or at a container of another kind; the kind test must come before
    // the cast to CDocumentType below.
    if (type == nullptr || type->GetKind() != CModuleContainer::kDocumentType)
        return {nullptr, nullptr};
    std::vector<std::string> applications;
    // An empty list ends the search here, before the default application is added, so the default
    // is only ever tried after at least one listed application.
    if (static_cast<CDocumentType*>(type)->GetApplications(applications) == 0)
        return {nullptr, nullptr};
    CModuleContainer* defaultApplication = DefaultOf(CModuleContainer::kApplicationType);
    if (defaultApplication != nullptr)
        applications.push_back(defaultApplication->GetName());

    for (const std::string& applicationName : applications) {
        CModuleContainer* application = FindContainer(applicationName.c_str(), defaultApplication);
        if (functions)
            CObjectModel::TraceDebug(nullptr, 0, "Suche nach Funktion %s bei Applikation %s\n",
                                     Text(name), applicationName.c_str());
        // A listed name that resolves to no container is logged, with 20000 for a function and
        // 20001 for a menu, and the next candidate is tried.
        if (application == nullptr) {
            errplog(functions ? 20000 : 20001,
                    "Application %s was defined at document type %s but can not be found\n",
                    applicationName.c_str(), Text(docTypeName));
            continue;
        }
        // Two answers are kept apart: the return value tells whether the application could answer
        // at all, and supported holds what it answered. Either one being false moves on to the
        // next candidate, but only a real "no" is traced, and only for functions.
        bool supported = false;
        const bool answered = functions ? application->CheckFuncSupported(context, name, supported)
                                        : application->CheckMenuSupported(context, name, supported);
        if (!answered)
            continue;
        if (!supported) {
            if (functions)
                CObjectModel::TraceDebug(
                    nullptr, 0,
                    "CheckFuncSupported gibt false bei Funktion %s bei Applikation %s\n",
                    Text(name), application->GetName().c_str());
            continue;
        }
        // The first application that supports the name is the only one searched.
        if (context != nullptr)
            context->SetBaseApp(application);
        if (functions)
            CObjectModel::TraceDebug(
                nullptr, 0, "CheckFuncSupported gibt true bei Funktion %s bei Applikation %s\n",
                Text(name), application->GetName().c_str());
        // With an active element set, FindInChain would start at that element's parent and ignore
        // applicationName. Clearing it makes the search start at the application itself.
        CModuleContainer* running = context != nullptr ? context->GetActElement() : nullptr;
        if (context != nullptr)
            context->SetActElement(nullptr);
        const FoundModule found =
            FindInChain(search, applicationName.c_str(), name, context, defaultApplication);
        // FindInChain has moved the active element along the application's chain, so the saved
        // one, which may be null, is put back. The base application set above is not undone.
        if (context != nullptr)
            context->SetActElement(running);
        // Returned even when empty: with applications X and Y both supporting the name, a miss in
        // X's chain does not lead to Y.
        return found;
    }
    return {nullptr, nullptr};
}
