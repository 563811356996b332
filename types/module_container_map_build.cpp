// The building of the container map at login: the container factory and the walk over each
// kind's structure components, which makes every configured type below its parent type.
#include "types/module_container_map.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "interfaces/session.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "types/app_type.h"
#include "types/component_text.h"
#include "types/document_type.h"
#include "types/element_type.h"
#include "types/folder_type.h"

#include <string_view>
#include <strings.h>

namespace {

constexpr int kCannotCreate = 20010;
constexpr int kNameTaken = 20011;
constexpr int kMissingType = 20012;
constexpr int kWalkFailed = 20013;
constexpr int kKindUnreadable = 20014;

// What InternalRecursiveInitialize throws when a structure cannot be read.
struct StructureUnreadable {};

// The null test comes first because strcasecmp must not be given a null pointer.
bool SameName(const char* name, const char* wanted) {
    return name != nullptr && strcasecmp(name, wanted) == 0;
}

// Makes the map key. It has to match the conversion the lookups use, or a type would be stored
// under a key that no search asks for.
std::string UpperName(std::string name) {
    base::ansi_upper(name);
    return name;
}

} // namespace

bool ConfigTypeFromName(const char* name, CONFIGTYPE& type) {
    static const struct {
        const char* name;
        CONFIGTYPE type;
    } kTypes[] = {
        {"VIEW_DEFINITION", CONFIGTYPE_ViewDefinition},
        {"FOLDER", CONFIGTYPE_Folder},
        {"FOLDER_STRUCTURE", CONFIGTYPE_FolderStructure},
        {"FILE_TYPE", CONFIGTYPE_FileType},
        {"FILE_TYPE_STRUCTURE", CONFIGTYPE_FileTypeStructure},
        {"ENTITY_TYPE", CONFIGTYPE_EntityType},
        {"ENTITY_TYPE_STRUCTURE", CONFIGTYPE_EntityTypeStructure},
        {"APPLICATION_TYPE", CONFIGTYPE_ApplicationType},
        {"APPLICATION_TYPE_STRUCTURE", CONFIGTYPE_ApplicationTypeStructure},
        {"STATUS", CONFIGTYPE_Status},
    };
    // Whole names are compared, so "folder" gives CONFIGTYPE_Folder and cannot be mistaken for
    // "FOLDER_STRUCTURE". A null name matches no entry and falls through to CONFIGTYPE_None.
    for (const auto& known : kTypes)
        if (SameName(name, known.name)) {
            type = known.type;
            return true;
        }
    type = CONFIGTYPE_None;
    return false;
}

std::unique_ptr<CModuleContainer> CModuleContainerMap::CreateContainer(ISession* session,
                                                                       const char* kindName) {
    // The new container knows only its session; its name, symbols and parent come later, through
    // Init. The class chosen here is what InternalRecursiveInitialize relies on when it casts to
    // CDocumentType.
    if (SameName(kindName, "APPLICATION_TYPE"))
        return std::make_unique<CAppType>(session);
    if (SameName(kindName, "FOLDER"))
        return std::make_unique<CFolderType>(session);
    if (SameName(kindName, "FILE_TYPE"))
        return std::make_unique<CDocumentType>(session);
    if (SameName(kindName, "ENTITY_TYPE"))
        return std::make_unique<CElementType>(session);
    return nullptr;
}

void CModuleContainerMap::Initialize(ISession* session) {
    // The order matters because all kinds share one name space and the first container keeps a
    // name. If a document type and a folder are both called "Report", the name finds the document
    // type, and the folder is logged as 20011 but still owned by the map. Only this call passes a
    // list, since only document types are collected in creation order.
    InitializeSingleType(session, "FILE_TYPE", "FILE_TYPE_STRUCTURE", &m_documentTypes);
    InitializeSingleType(session, "ENTITY_TYPE", "ENTITY_TYPE_STRUCTURE", nullptr);
    InitializeSingleType(session, "FOLDER", "FOLDER_STRUCTURE", nullptr);
    InitializeSingleType(session, "APPLICATION_TYPE", "APPLICATION_TYPE_STRUCTURE", nullptr);
}

bool CModuleContainerMap::InitializeSingleType(ISession* session, const char* kindName,
                                               const char* structureName,
                                               std::vector<CDocumentType*>* documentTypes) {
    // Stored before the walk, because InternalRecursiveInitialize hands m_session to each
    // container it creates.
    m_session = session;
    try {
        CONFIGTYPE kindType = CONFIGTYPE_None;
        CONFIGTYPE structureType = CONFIGTYPE_None;
        ConfigTypeFromName(kindName, kindType);
        ConfigTypeFromName(structureName, structureType);
        CComPtr<IConfigurationComponent> kind;
        CComPtr<IConfigurationComponent> structure;
        // The null test of the session must stay first, as the later operands call through it.
        // Both components are required: the structure says which types exist and how they nest,
        // the kind component holds their definitions.
        if (session == nullptr || FAILED(session->GetConfiguration(kindType, &kind)) || !kind ||
            FAILED(session->GetConfiguration(structureType, &structure)) || !structure)
            throw StructureUnreadable{};
        // The top level starts without a parent. The walk catches its own exceptions and returns
        // false, so a structure that fails there is logged as 20013 and not again as 20014 below.
        return InternalRecursiveInitialize(kindName, kind, structure, nullptr, documentTypes);
    } catch (...) {
        errplog(kKindUnreadable, "Error in InitializeSingleType: %s %s", kindName ? kindName : "",
                structureName ? structureName : "");
        return false;
    }
}

bool CModuleContainerMap::InternalRecursiveInitialize(const char* kindName,
                                                      IConfigurationComponent* kindComponent,
                                                      IConfigurationComponent* structureComponent,
                                                      CModuleContainer* parent,
                                                      std::vector<CDocumentType*>* documentTypes) {
    // Nothing thrown in the walk leaves this method, so a failing level costs only itself and what
    // lies below it. Types made before the failure stay in the map.
    try {
        CComPtr<IConfigurationAttributeIterator> entries;
        if (structureComponent == nullptr ||
            FAILED(structureComponent->GetAttributeIterator(VARIANT_FALSE, &entries)) || !entries)
            throw StructureUnreadable{};
        entries->Reset();
        std::string entryName;
        std::string typeName;
        while (ReadIteratorAttribute(entries, entryName, typeName)) {
            // Made before the type's component is looked up. When that lookup fails, the
            // unique_ptr discards the unused container at the end of the pass.
            std::unique_ptr<CModuleContainer> container = CreateContainer(m_session, kindName);
            if (!container) {
                errplog(kCannotCreate, "Cannot create CModuleContainer");
                return false;
            }
            // Declared inside the loop so that each pass starts with an empty pointer and cannot
            // see the type of the pass before.
            CComPtr<IConfigurationComponent> type;
            if (kindComponent != nullptr &&
                SUCCEEDED(kindComponent->GetChildComponent(CComVariant(std::string_view(typeName)),
                                                           VARIANT_FALSE, &type)) &&
                type) {
                container->Init(type, parent);
                // The plain pointer is kept because the unique_ptr is emptied below, while the
                // map, the document type list and the next parent still need the address.
                CModuleContainer* made = container.get();
                // A name listed twice keeps its first container; the second one still parents
                // the types that follow it, and the map owns it all the same.
                if (!m_containers.emplace(UpperName(typeName), made).second) {
                    std::string structureName;
                    ReadComponentName(structureComponent, structureName);
                    errplog(kNameTaken, "Element already existing in map, Component:%s, %s=%s ",
                            structureName.c_str(), entryName.c_str(), typeName.c_str());
                }
                // Moving the unique_ptr does not move the container, so the pointers already
                // handed out remain valid, also when the vector grows.
                m_owned.push_back(std::move(container));
                // The cast holds only while callers pass a list for "FILE_TYPE" alone, where
                // CreateContainer makes a CDocumentType. A list given for another kind would make
                // it invalid.
                if (documentTypes != nullptr)
                    documentTypes->push_back(static_cast<CDocumentType*>(made));
                // Entries of one level form a chain, not siblings: A, B, C become A, B below A, C
                // below B. If B has no component, parent is still A and C is made below A.
                parent = made;
            } else {
                std::string kindComponentName;
                ReadComponentName(kindComponent, kindComponentName);
                errplog(kMissingType, "not able to read component %s in %s", typeName.c_str(),
                        kindComponentName.c_str());
            }
            if (FAILED(entries->Next()))
                break;
        }

        CComPtr<IConfigurationComponentIterator> levels;
        if (FAILED(structureComponent->GetComponentIterator(VARIANT_TRUE, &levels)) || !levels)
            throw StructureUnreadable{};
        // parent now is the last type made on this level, or the caller's parent if none was made.
        // Each recursive call gets its own copy, so sibling levels all start below the same type,
        // whatever the levels before them created.
        for (;;) {
            CComPtr<IConfigurationComponent> level;
            if (FAILED(levels->get_Component(&level)) || !level)
                break;
            // A failing level is logged and the walk goes on with its siblings; this call still
            // returns true.
            if (!InternalRecursiveInitialize(kindName, kindComponent, level, parent, documentTypes))
                errplog(kMissingType, "Failure in InternalRecursiveInitialize");
            if (FAILED(levels->Next()))
                break;
        }
        return true;
    } catch (...) {
        errplog(kWalkFailed, "Failure in InternalRecursiveInitialize");
        return false;
    }
}
