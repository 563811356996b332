// The console client's export dialogs: the export object's name, and the name of the map of
// element types it holds, go into the "#(Map ...)" and "___Map" lines as data.
#include "client/export_dialogs.h"

#include "map_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::MapFolder;

const std::string kObject = "E$(USERID)@(X)#(Y)";
const std::string kEscaped = "E#($)(USERID)#(@)(X)#(#)(Y)";

TEST(ExportDialogs, TheObjectAndItsTypeMapAreNamedAsData) {
    const auto none = [](const std::string&) {};
    const auto defaults = [](const std::string&, const std::string&) { return std::string(); };
    {
        SCOPED_TRACE("link dialog");
        // The map of the available types is named "T$(HOME)".
        MapFolder folder;
        folder.answers = [](const std::string& line) {
            return line.find("availableEtypesMap") != std::string::npos ? "T$(HOME)" : "";
        };
        EXPECT_EQ(client::ExportLinkDialog(&folder, kObject, none, defaults), 0);
        ASSERT_GE(folder.substituted.size(), 2u);
        EXPECT_EQ(folder.substituted[0], "#(Map get " + kEscaped + " availableEtypesMap)");
        EXPECT_EQ(folder.substituted[1], "#(Map get T#($)(HOME))");
        ASSERT_EQ(folder.calls.size(), 2u);
        EXPECT_EQ(folder.calls[0], "___Map set " + kEscaped + " EntityTypes=");
        EXPECT_EQ(folder.calls[1], "___Map set " + kEscaped + " EntityTypesAll=");
    }
    {
        SCOPED_TRACE("confirm dialog");
        MapFolder folder;
        EXPECT_EQ(client::ExportConfirmDialog(&folder, kObject, none, defaults), 0);
        ASSERT_EQ(folder.substituted.size(), 3u);
        for (const std::string& line : folder.substituted)
            EXPECT_EQ(line.rfind("#(Map get " + kEscaped + " ", 0), 0u) << line;
        ASSERT_EQ(folder.calls.size(), 3u);
        for (const std::string& call : folder.calls)
            EXPECT_EQ(call.rfind("___Map set " + kEscaped + " ", 0), 0u) << call;
    }
}

} // namespace
