// Text-list ids as a folder reads them: the kind by prefix and separator, the group test of the
// built-in lists, and the parts of the database, configuration and document-type forms.
#include "dataobjects/text_list_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The built-in names match in any case, but only when the id ends there or goes on with a colon or
// a point: "DenyLogin.user" is a deny list with the rest "user", while "DENYLOGINX" and
// "DENYLOGIN-" fall back to a selection file whose rest is the whole id. The web-root lists also
// need the separator, so "WEBROOTVIEWS" without it is a selection file.
TEST(TextListId, KindsByPrefixAndSeparator) {
    struct Case {
        const char* id;
        TextListKind kind;
        const char* rest;
    } const kCases[] = {
        {"DENYLOGIN", TextListKind::DenyLogin, ""},
        {"denylogin:group", TextListKind::DenyLogin, "group"},
        {"DenyLogin.user", TextListKind::DenyLogin, "user"},
        {"DENYLOGINX", TextListKind::SelectionFile, "DENYLOGINX"},
        {"DENYLOGIN-", TextListKind::SelectionFile, "DENYLOGIN-"},
        {"FORCEOFFICE:Group", TextListKind::ForceOffice, "Group"},
        {"CHANGEPWD", TextListKind::ChangePwd, ""},
        {"WEBROOTVIEWS:", TextListKind::WebRootViews, ""},
        {"webrootview:anything", TextListKind::WebRootViews, "anything"},
        {"WEBROOTVIEWS", TextListKind::SelectionFile, "WEBROOTVIEWS"},
        {"DTY:Ext0=txt", TextListKind::DocTypes, "Ext0=txt"},
        {"SEL:#(SYSDATE)", TextListKind::Substituted, "#(SYSDATE)"},
        {"DB:F,NAME,", TextListKind::Database, "F,NAME,"},
        {"DBX:F,NAME", TextListKind::SelectionFile, "DBX:F,NAME"},
        {"cfg.Root,Folders,Description", TextListKind::Configuration, "Root,Folders,Description"},
        {"Colours", TextListKind::SelectionFile, "Colours"},
        {"", TextListKind::SelectionFile, ""},
    };
    for (const Case& c : kCases) {
        const TextListIdKind kind = ClassifyTextListId(c.id);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the id in
        // the message tells which row failed.
        EXPECT_EQ(kind.kind, c.kind) << c.id;
        EXPECT_EQ(kind.rest, c.rest) << c.id;
    }
    // The id ends at an embedded NUL.
    EXPECT_EQ(ClassifyTextListId(std::string("DB:F\0,X,Y", 9)).rest, "F");
}

// Leading blanks are skipped and the next two letters compared without case, so "  GRoup" passes;
// "g" is too short, and " xgr" has the letters in the wrong place.
TEST(TextListId, GroupListsBeginWithGr) {
    struct Case {
        const char* rest;
        bool group;
    } const kCases[] = {{"group", true}, {"  GRoup", true}, {"Gr", true},   {"user", false},
                        {"", false},     {"g", false},      {" xgr", false}};
    for (const Case& c : kCases)
        EXPECT_EQ(IsGroupTextList(c.rest), c.group) << c.rest;
}

// The first part ends at the first comma, the second at the next comma outside parentheses, and
// what follows is kept whole with its own commas. In "  F,ISNULL(A,B),X=1" the comma between A and
// B is inside parentheses, so the second part is "ISNULL(A,B)" and the criterion "X=1". A missing
// or blank part, or a parenthesis left open, gives no parts.
TEST(TextListId, DatabaseAndConfigurationParts) {
    struct Case {
        const char* rest;
        bool split;
        const char* first;
        const char* second;
        const char* criterion;
    } const kCases[] = {
        {"Folder_A,NAME,STATE='X' ORDER BY NAME", true, "Folder_A", "NAME",
         "STATE='X' ORDER BY NAME"},
        {"  F,ISNULL(A,B),X=1", true, "F", "ISNULL(A,B)", "X=1"},
        {"F,$(NAME),NAME LIKE 'a,b'", true, "F", "$(NAME)", "NAME LIKE 'a,b'"},
        {"F,NAME", true, "F", "NAME", ""},
        {"F,NAME ,", true, "F", "NAME", ""},
        {"Root,Folders\\ELEMENT,Description", true, "Root", "Folders\\ELEMENT", "Description"},
        {"DEMO-DOC,TITLE,", true, "DEMO-DOC", "TITLE", ""},
        {"F", false, "", "", ""},
        {"F NAME", false, "", "", ""},
        {",NAME,X", false, "", "", ""},
        {"F,,X", false, "", "", ""},
        {"F, ,X", false, "", "", ""},
        {"F,", false, "", "", ""},
        {"F,ISNULL(A,B,X=1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : kCases) {
        const std::optional<TextListIdParts> parts = SplitTextListIdParts(c.rest);
        ASSERT_EQ(parts.has_value(), c.split) << c.rest;
        // A wrong has_value has already ended the test above, so this skips just the rows that are
        // meant to be refused.
        if (!parts)
            continue;
        EXPECT_EQ(parts->first, c.first) << c.rest;
        EXPECT_EQ(parts->second, c.second) << c.rest;
        EXPECT_EQ(parts->rest, c.criterion) << c.rest;
    }
}

// The name ends at the first equals sign and both sides lose their outer blanks: "Is-Drawing = 1
// 2" gives "Is-Drawing" and "1 2", the inner blank kept. A missing sign means an empty value,
// whereas an empty name refuses the item.
TEST(TextListId, DocumentTypeItems) {
    struct Case {
        const char* rest;
        bool split;
        const char* name;
        const char* value;
    } const kCases[] = {
        {"IsManual", true, "IsManual", ""},
        {"  Path0=documents\\originals", true, "Path0", "documents\\originals"},
        {"Is-Drawing = 1 2", true, "Is-Drawing", "1 2"},
        {"Ext0=", true, "Ext0", ""},
        {"Ext0=   ", true, "Ext0", ""},
        {"=X", false, "", ""},
        {"   ", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : kCases) {
        const std::optional<DocTypeItem> item = SplitDocTypeItem(c.rest);
        ASSERT_EQ(item.has_value(), c.split) << c.rest;
        if (!item)
            continue;
        EXPECT_EQ(item->name, c.name) << c.rest;
        EXPECT_EQ(item->value, c.value) << c.rest;
    }
}

} // namespace
