#pragma once
// CDocumentType, the module container of a document (file) type: its "INFO" text and the
// application types attached to it (its own "Applications" child), in ascending "SequenceNumber"
// order. Used on its session's calling thread only.

#include "types/module_container.h"

#include <string>
#include <vector>

class CDocumentType : public CModuleContainer {
public:
    explicit CDocumentType(ISession* session);

    // The base initialisation with the object model's default document type, then the INFO text
    // and the applications. False when the "Applications" child cannot be iterated; children
    // without a readable name or "SequenceNumber" are skipped.
    bool Init(IConfigurationComponent* component, CModuleContainer* parent) override;
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    CModuleBase* FindFunction(VTL_DB_WD* context, const char* name) override;
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) override;
    int GetKind() override { return kDocumentType; }

    // Whether the type's component has its own "Applications" child.
    bool HasApplications() const { return m_hasApplications; }
    // Replaces the list's content with the application names in order; their number.
    int GetApplications(std::vector<std::string>& names) const;
    // The "INFO" symbol's value; empty when the type has none.
    const std::string& GetInfo() const { return m_info; }

private:
    std::vector<std::string> m_applications;
    bool m_hasApplications = false;
    std::string m_info;
};
