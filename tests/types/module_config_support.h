#pragma once
// Test support of the type and module tests: a logged-in session of the set-up tool's database
// whose configuration gains types (folders, application, document and element types, their
// structure levels, attributes and "Modules" children), procedure files from the DbqWriter and
// menu files in the test's directory, and the object model built again over them. Changes go to
// the session's own profile in memory and are never saved. Contexts reach the types through a
// folder double that knows its name and entity type, with the file type set on the context.

#include "configuration/config_component.h"
#include "script/vtl_db_wd.h"
#include "session/views_on_database.h"
#include "support/dbq_writer.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "types/object_model.h"

#include <string>
#include <utility>
#include <vector>

namespace modconfig {

// The configuration parts below "QEL:vuv" that hold the types, and their structures.
inline constexpr const char* kFolders = "Folders";
inline constexpr const char* kFolderStructure = "FolderStructure";
inline constexpr const char* kDocumentTypes = "DocumentTypes";
inline constexpr const char* kDocumentTypesStructure = "DocumentTypesStructure";
inline constexpr const char* kEntityTypes = "EntityTypes";
inline constexpr const char* kEntityTypesStructure = "EntityTypesStructure";
inline constexpr const char* kApplicationTypes = "ApplicationTypes";
inline constexpr const char* kApplicationTypesStructure = "ApplicationTypesStructure";

// Attribute names and values, in the order given.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The component at the path below "QEL:vuv" ("EntityTypes/A/Modules/M"), each missing part made
// in the session's own profile; null when it cannot be made.
CConfigComponent* AddComponent(CVANTRELUser& session, const std::string& path);
// Sets the attributes of the component at the path (made when missing): true when all were set.
bool SetAttributes(CVANTRELUser& session, const std::string& path, const Attributes& attributes);

// The folder and record doubles the contexts are made of.
using testsupport::FolderDouble;
using testsupport::RecordDouble;

class ModuleConfigTest : public viewtest::ViewsOnDatabase {
protected:
    // Logs the demo user in (m_session).
    void SetUp() override;
    void TearDown() override;

    // A type of the part (kEntityTypes, ...) with its own attributes.
    void AddType(const char* part, const std::string& name, const Attributes& attributes = {});
    // A structure level of the structure part: level "" is the part's component itself, "L2" or
    // "L2/L3" nested child levels; each entry's value names a type. The entry names order the
    // level as text ("10" before "2"), and each type is the sub type of the one before it.
    void AddStructure(const char* structurePart, const std::string& level,
                      const Attributes& entries);
    // The module "Modules/<module>" of the type, with "Type" and "ModuleName".
    void AddModule(const char* part, const std::string& type, const std::string& module,
                   const std::string& kind, const std::string& moduleName);
    // A procedure file in the working directory in which each function (name, result) is
    // declared for a procedure that returns the result; targets declares names for other
    // targets (functions of any module). The procedure of the function named logged first
    // writes "<file> asked" to the error log (code 99999). Returns the file's path.
    std::string
    WriteProcedures(const std::string& file,
                    const std::vector<std::pair<std::string, int>>& functions,
                    const std::vector<std::pair<std::string, std::string>>& targets = {},
                    const std::string& logged = "");
    // A menu file with the text, in the working directory; its path.
    std::string WriteMenuFile(const std::string& file, const std::string& text);

    // Deletes the session's object model and builds a new one over the configuration.
    CObjectModel* Rebuild();
    CObjectModel* Model() const { return m_session->GetObjectModel(); }

    // A context of the session on a folder double with the name and entity type and, for a
    // file type that is not empty, a record of that file type.
    struct Context {
        Context(CVANTRELUser* session, const std::string& folder, const std::string& entityType,
                const std::string& fileType);
        FolderDouble folder;
        RecordDouble record;
        VTL_DB_WD context;
    };

    // The types most tests share, built by AddStandardTypes (and Rebuild):
    // - element types ETYPE_ROOT -> ETYPE_MID -> ETYPE_LEAF (ETYPE_LEAF on a child level);
    // - document types DOC_PARENT -> DOC_CHILD; DOC_PARENT's applications APP_TEN
    //   ("SequenceNumber" 10) and APP_TWO (2);
    // - application types APP_BASE -> APP_TEN, APP_BASE -> APP_TWO (two levels);
    // - folder types FOLDER_BASE -> FOLDER_LEAF.
    // Each type has one procedure module "<TYPE>.dbq" declaring the function WHO returning the
    // type's number (kTypeNumbers) and the function ONLY_<TYPE> returning the same; the
    // application types APP_TEN and APP_TWO also declare CHECKINSTALLED and CHECKFUNCSUPPORTED,
    // returning 1, the latter logging each question (WriteProcedures).
    void AddStandardTypes();
    static int TypeNumber(const std::string& type);

    CComPtr<CVANTRELUser> m_session;
};

} // namespace modconfig
