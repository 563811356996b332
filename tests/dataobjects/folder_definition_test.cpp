// A folder's definition from its folder type in the session's object model: view name, entity
// type, expanded title and the data-sync exclusion.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/folder_com_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FolderDefinitionTest : public foldercom::LoggedInFolder {
protected:
    static std::string Text(HRESULT (IVantrelFolder::*get)(BSTR*), IVantrelFolder* folder) {
        CComBSTR text;
        EXPECT_EQ((folder->*get)(&text), S_OK);
        return text.ToAnsi();
    }
};

TEST_F(FolderDefinitionTest, TheFolderTypeGivesViewEntityTypeAndExpandedTitle) {
    AddFolderType("DEMO_DOCUMENT", 1, {{"ENTITY_TYPE", "ET_PLAIN"}});
    AddFolderType("MY_DOCS", 2,
                  {{"DBVIEW", "DEMO_DOCUMENT"},
                   {"ENTITY_TYPE", "ET_DOC"},
                   {"TITLE", "Documents of $USERID"}});
    RebuildObjectModel();
    struct Case {
        const char* name;
        const char* upper;
        const char* view;
        const char* entityType;
        const char* title;
    } cases[] = {
        {"my_docs", "MY_DOCS", "DEMO_DOCUMENT", "ET_DOC", "Documents of demo"},
        // Without DBVIEW the view is the folder's name.
        {"demo_document", "DEMO_DOCUMENT", "DEMO_DOCUMENT", "ET_PLAIN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVantrelFolder* folder = Folder(c.name);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->IsReady());
        EXPECT_EQ(Text(&IVantrelFolder::get_Name, folder), c.upper);
        EXPECT_EQ(Text(&IVantrelFolder::get_DBViewName, folder), c.view);
        EXPECT_EQ(Text(&IVantrelFolder::get_EntityType, folder), c.entityType);
        EXPECT_EQ(Text(&IVantrelFolder::get_Title, folder), c.title);
        EXPECT_EQ(m_session->GetFolderByName(c.upper), folder) << "one folder per name";
    }
}

TEST_F(FolderDefinitionTest, TheDataSyncExclusionIsReadOnceFromTheFolderType) {
    struct Case {
        const char* folder;
        const char* value; // null: no symbol
        bool excluded;
    } cases[] = {
        {"X_NONE", nullptr, false},
        {"X_TRUE", "true", true},
        {"X_UPPER", "  TRUE", true},
        {"X_PREFIX", "Truex", true},
        {"X_ONE", " 1", true},
        {"X_ZERO", "0", false},
        {"X_TWO", "2", false},
        {"X_YES", "yes", false},
        // A number beyond the int range is not 1, whatever its low bits.
        {"X_LONG", "4294967297", false},
    };
    int position = 1;
    for (const Case& c : cases) {
        foldercom::Attributes attributes = {{"DBVIEW", "DEMO_DOCUMENT"}};
        if (c.value != nullptr)
            attributes.emplace_back("ExcludeFromDBDataSync", c.value);
        AddFolderType(c.folder, position++, attributes);
    }
    RebuildObjectModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CVantrelFolder* folder = Folder(c.folder);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->IsExcludedFromDBDataSync(), c.excluded);
    }
    // A later change of the type does not reach a folder that has read it.
    AddFolderType("X_ZERO", 6, {{"DBVIEW", "DEMO_DOCUMENT"}, {"ExcludeFromDBDataSync", "1"}});
    RebuildObjectModel();
    EXPECT_FALSE(Folder("X_ZERO")->IsExcludedFromDBDataSync());
}

// Each type of the folder structure is the sub type of the one listed before it (entries in the
// text order of their names), so a type without its own setting takes the exclusion from above.
TEST_F(FolderDefinitionTest, TheDataSyncExclusionIsInheritedFromTheTypeAbove) {
    AddFolderType("X_TOP", 1, {{"DBVIEW", "DEMO_DOCUMENT"}});
    AddFolderType("X_EXCLUDED", 10, {{"DBVIEW", "DEMO_DOCUMENT"}, {"ExcludeFromDBDataSync", "1"}});
    AddFolderType("X_BELOW", 2, {});
    AddFolderType("X_OWN", 3, {{"ExcludeFromDBDataSync", "0"}});
    RebuildObjectModel();
    const struct {
        const char* folder;
        bool excluded;
    } cases[] = {{"X_TOP", false}, {"X_EXCLUDED", true}, {"X_BELOW", true}, {"X_OWN", false}};
    for (const auto& c : cases) {
        CVantrelFolder* folder = Folder(c.folder);
        ASSERT_NE(folder, nullptr) << c.folder;
        EXPECT_EQ(folder->IsExcludedFromDBDataSync(), c.excluded) << c.folder;
    }
}

TEST_F(FolderDefinitionTest, AViewNameWithOwnerGivesTheKeyProceduresOwner) {
    AddFolderType("DEMO_DOCUMENT", 1, {});
    AddFolderType("Q_TWO", 3, {{"DBVIEW", "dbo.DEMO_DOCUMENT"}});
    RebuildObjectModel();
    struct Case {
        const char* folder;
        const char* view;
        const char* keyTablePrefix; // the owner prefix of key procedures
    } cases[] = {
        {"Q_TWO", "dbo.DEMO_DOCUMENT", "dbo."},
        {"DEMO_DOCUMENT", "DEMO_DOCUMENT", "(unchanged)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CComPtr<CVantrelFolder> folder;
        folder.Attach(
            CVantrelFolder::CreateFolder(CComBSTR(std::string_view(c.folder)).m_str, m_session.p));
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(Text(&IVantrelFolder::get_DBViewName, folder), c.view);
        std::string prefix = "(unchanged)";
        folder->ResolveKeyTableName(prefix);
        EXPECT_EQ(prefix, c.keyTablePrefix);
    }
}

} // namespace
