// The object model's searches for the module of a function or menu along the types a context
// stands for, and their cache. The searches change the context they are given (its running type,
// base application and possibly its record); the dispatch hands them a copy.
#include "types/object_model.h"

#include "base/error_log.h"
#include "exchange/staging_etype_folder.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"
#include "types/module_container.h"

#include <iterator>
#include <string>
#include <string_view>

namespace {

// The folder's name, or false when it cannot be read.
bool ReadFolderName(IVantrelFolder* folder, std::string& name) {
    CComBSTR text;
    if (FAILED(folder->get_Name(&text)))
        return false;
    name = platform::com::BstrToAnsi(text);
    return true;
}

// The context's root entity, or else the folder's entity type; false when neither can be had.
bool ReadEntityType(VTL_DB_WD& context, std::string& type) {
    // An empty root entity counts as none. The fallback dereferences the folder, so callers must
    // have checked it for null, as Resolve and SearchTypes do.
    const char* root = context.getRootEntity();
    if (root != nullptr && *root != '\0') {
        type = root;
        return true;
    }
    CComBSTR text;
    if (FAILED(context.getIFolder()->get_EntityType(&text)))
        return false;
    type = platform::com::BstrToAnsi(text);
    return true;
}

// No container gives an empty text, which leaves an empty segment in the cache key.
std::string ContainerName(const CModuleContainer* container) {
    return container ? container->GetName() : std::string();
}

} // namespace

FoundModule CObjectModel::ResolveFunction(VTL_DB_WD* context, const char* name) {
    return Resolve(Search::Function, context, name);
}

FoundModule CObjectModel::ResolveMenu(VTL_DB_WD* context, const char* name) {
    return Resolve(Search::Menu, context, name);
}

// Goes round the cache: nothing is looked up or stored. Unlike Resolve, this path does not test
// the context's tag, so the caller must pass a real context.
FoundModule CObjectModel::SearchFunction(VTL_DB_WD* context, const char* name) {
    return SearchTypes(Search::Function, context, name);
}

FoundModule CObjectModel::SearchMenu(VTL_DB_WD* context, const char* name) {
    return SearchTypes(Search::Menu, context, name);
}

FoundModule CObjectModel::Resolve(Search search, VTL_DB_WD* context, const char* name) {
    // The order matters: the tag is tested before the folder is read from the context. The empty
    // pair makes CallFunction fall back to the built-in list.
    if (context == nullptr || !script::is_vtl_db_wd(context) || context->getIFolder() == nullptr)
        return {nullptr, nullptr};
    std::string folderName;
    if (!ReadFolderName(context->getIFolder(), folderName))
        return {nullptr, nullptr};
    // Kept for comparison after the search, where a different pointer shows that SwitchIdentity
    // replaced the record. The key's parts are likewise read now, because the search changes the
    // running type and base application.
    IRecordBuffer* record = context->getIRecordBuffer();
    const std::string fileType = context->getFileType();
    std::string rootEntity;
    if (!ReadEntityType(*context, rootEntity))
        return {nullptr, nullptr};
    // name#folder#file type#root entity#running type#base application, built in one piece.
    const std::string actElement = ContainerName(context->GetActElement());
    // Running type and base application belong in the key because the same name can lead elsewhere
    // for a "Super." call. For example, Open in folder Docs with file type PDF, root entity DOC
    // and neither of the two gives "Open#Docs#PDF#DOC##".
    const std::string baseApp = ContainerName(context->GetBaseApp());
    const std::string_view parts[] = {name ? name : "", folderName, fileType,
                                      rootEntity,       actElement, baseApp};
    std::string key;
    std::size_t length = 0;
    // Counts one separator per part, one more than is written: the example key reserves 14 + 6 =
    // 20 characters and uses 19.
    for (const std::string_view part : parts)
        length += part.size() + 1;
    key.reserve(length);
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        if (i > 0)
            key += '#';
        key += parts[i];
    }

    // Picks the map anew at each use. A type symbol written during the search makes ClearCaches
    // replace both maps, and a reference taken before it would dangle.
    auto cache = [&]() -> mapMepp& {
        return search == Search::Function ? *m_functionCache : *m_menuCache;
    };
    // A hit must leave the context as the search would have, since CallFunction reads the running
    // type afterwards and the modules receive this context.
    if (const PointerTuple* entry = cache().Lookup(key)) {
        context->SetBaseApp(entry->baseApp);
        context->SetActElement(entry->actElement);
        return {entry->container, entry->module};
    }
    const unsigned generation = m_cacheGeneration;
    const FoundModule found = SearchTypes(search, context, name);
    // A search that switched the record found the module for another record, and one during
    // which a type symbol was written (emptying the caches) may have read the old symbol: neither
    // is cached.
    if (found.first != nullptr && context->getIRecordBuffer() == record &&
        generation == m_cacheGeneration)
        cache().SetAt(key,
                      {found.first, found.second, context->GetBaseApp(), context->GetActElement()});
    // A miss is returned but not stored, so an unknown name is searched for again on the next
    // call.
    return found;
}

// Walks from folder type to document type to element type and stops at the first hit. The running
// type's kind, read once at the start, decides where to enter: none or a folder type begins at the
// top, an application type at the applications, a document type at the document type itself, and
// an element type goes straight to the last step.
FoundModule CObjectModel::SearchTypes(Search search, VTL_DB_WD* context, const char* name) {
    const bool functions = search == Search::Function;
    if (context == nullptr || name == nullptr || *name == '\0')
        return {nullptr, nullptr};
    if (functions)
        TraceDebug(this, 0, "Suche Funktion %s\n", name);
    if (context->getIFolder() == nullptr)
        return {nullptr, nullptr};
    CModuleContainerMap& map = *m_containerMap;
    const int kind = context->GetActElement() ? context->GetActElement()->GetKind() : 0;

    // The folder type and its parents.
    if (kind == 0 || kind == CModuleContainer::kFolderType) {
        std::string folder;
        if (!ReadFolderName(context->getIFolder(), folder))
            return {nullptr, nullptr};
        // What this leaves in folder is used for the lookup, the traces and SwitchIdentity, while
        // the key built by Resolve holds the name as the folder gave it.
        GetStagingEtypeFolder(folder.c_str(), folder);
        if (functions)
            TraceDebug(this, 0, "Suche Funktion %s in Folder %s\n", name, folder.c_str());
        const FoundModule found =
            functions ? map.FindFunction(folder.c_str(), name, context, m_defaultFolderType)
                      : map.FindMenu(folder.c_str(), name, context, m_defaultFolderType);
        if (found.first != nullptr) {
            if (functions)
                TraceDebug(this, 0, "GEFUNDEN!! Funktion %s in Folder %s gefunden\n", name,
                           found.first->GetName().c_str());
            return found;
        }
        if (functions)
            TraceDebug(this, 0, "Funktion %s in Folder %s nicht gefunden\n", name, folder.c_str());
        // Must come before the file type and entity type are read, so that both are taken after a
        // possible change of record. True also covers the case where nothing was switched.
        if (!SwitchIdentity(search, context, folder))
            return {nullptr, nullptr};
        // The later steps concern other kinds of type, so they must not start from a folder type
        // left as the running one.
        context->SetActElement(nullptr);
    }

    // The document type: its applications, then the type itself, each with its parents.
    const std::string fileType =
        kind != CModuleContainer::kElementType ? context->getFileType() : std::string();
    // Without a file type the document step is skipped. An element type as running type enters
    // neither branch and stays set, so a "Super." search can continue above it.
    if (kind != CModuleContainer::kElementType && fileType.empty()) {
        context->SetActElement(nullptr);
    } else if (kind != CModuleContainer::kElementType) {
        if (functions)
            TraceDebug(this, 0, "Starte Suche nach Funktion %s bei Dokumenttyp %s\n", name,
                       fileType.c_str());
        FoundModule found{nullptr, nullptr};
        // A running document type matches neither case and leaves found empty, since its
        // applications come before it in the order. A miss here goes on to the document type
        // below.
        if (kind == 0)
            found = functions ? map.FindFunctionInApplications(fileType.c_str(), name, context)
                              : map.FindMenuInApplications(fileType.c_str(), name, context);
        else if (kind == CModuleContainer::kFolderType ||
                 kind == CModuleContainer::kApplicationType)
            found = functions ? map.FindFunction("", name, context, nullptr)
                              : map.FindMenu(fileType.c_str(), name, context, nullptr);
        if (found.first != nullptr) {
            if (functions)
                TraceDebug(this, 0, "GEFUNDEN!! Funktion %s in Applikation %s gefunden\n", name,
                           found.first->GetName().c_str());
            return found;
        }
        if (functions)
            TraceDebug(this, 0, "Suche nach Funktion %s direkt bei Dokumenttyp %s\n", name,
                       fileType.c_str());
        found = functions ? map.FindFunction(fileType.c_str(), name, context, m_defaultDocumentType)
                          : map.FindMenu(fileType.c_str(), name, context, m_defaultDocumentType);
        if (found.first != nullptr) {
            if (functions)
                TraceDebug(this, 0, "GEFUNDEN!! Funktion %s bei Dokumenttyp %s gefunden\n", name,
                           found.first->GetName().c_str());
            return found;
        }
        // Cleared after the document step so that the element search starts at the entity type
        // itself.
        context->SetActElement(nullptr);
    }

    // The element type and its parents.
    std::string entityType;
    // Read this late because an identity switch may have changed the context since Resolve read it
    // for the key.
    if (!ReadEntityType(*context, entityType))
        return {nullptr, nullptr};
    if (functions)
        TraceDebug(this, 0, "Suche nach Funktion %s bei Elementtyp %s\n", name, entityType.c_str());
    const FoundModule found =
        functions ? map.FindFunction(entityType.c_str(), name, context, m_defaultElementType)
                  : map.FindMenu(entityType.c_str(), name, context, m_defaultElementType);
    // This step traces menu hits too, unlike the earlier ones. \xFC is a single-byte u-umlaut; the
    // blank after it ends the escape, where a hex digit would be taken into it.
    if (found.first != nullptr)
        TraceDebug(this, 0,
                   functions ? "GEFUNDEN!! Funktion %s bei Elementtyp %s gefunden\n"
                             : "GEFUNDEN!! Men\xFC %s bei Elementtyp %s gefunden\n",
                   name, found.first->GetName().c_str());
    return found;
}
