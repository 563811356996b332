// The console client's import dialog: the chosen package goes to "___Map" with the substitution's
// signs escaped, and a choice that cannot be stored fails the dialog.
#include "client/import_dialog.h"

#include "map_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::MapFolder;

// The package the map names (one the import was given by name) is what the dialog offers.
TEST(ImportDialog, OffersThePackageTheMapNames) {
    MapFolder folder;
    // The map's entry, as "#(Map get <map> ImportPackageFile)" gives it.
    folder.answers = [](const std::string&) { return std::string("nosuch.zip"); };
    std::string offered;
    EXPECT_EQ(client::ImportDialog(
                  &folder, "IMP", [](const std::string&) {},
                  [&](const std::string&, const std::string& fallback) {
                      offered = fallback;
                      return std::string();
                  }),
              0);
    EXPECT_EQ(folder.substituted, std::vector<std::string>{"#(Map get IMP ImportPackageFile)"});
    EXPECT_EQ(offered, "nosuch.zip");
    EXPECT_EQ(folder.calls,
              std::vector<std::string>{"___Map set IMP ImportPackageFile=nosuch.zip"});
}

TEST(ImportDialog, TheChoiceIsStoredEscapedAndAFailedStoreFailsTheDialog) {
    struct Case {
        const char* name;
        LONG answer;
        HRESULT outcome;
        LONG want;
    } const kCases[] = {
        {"stored", 0, S_OK, 0},
        {"the map is missing", 1, S_OK, -1},
        {"the call fails", 0, E_FAIL, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MapFolder folder;
        folder.answer = c.answer;
        folder.outcome = c.outcome;
        std::vector<std::string> shown;
        const LONG result = client::ImportDialog(
            &folder, "IMP", [&](const std::string& line) { shown.push_back(line); },
            [](const std::string&, const std::string&) { return std::string("pk#1 $x@y.zip"); });
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(folder.calls, std::vector<std::string>{
                                    "___Map set IMP ImportPackageFile=pk#(#)1 #($)x#(@)y.zip"});
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back() == "[client] ImportDlg IMP: the package cannot be stored in the map",
                  c.want != 0)
            << shown.back();
    }
}

// A map name holding the substitution's signs goes into both lines as data: "#(Map get ...)"
// and "___Map set" read the name itself, not a reference or call it spells.
TEST(ImportDialog, TheMapNameIsData) {
    MapFolder folder;
    const LONG result = client::ImportDialog(
        &folder, "M$(USERID)#(X)@(Y)", [](const std::string&) {},
        [](const std::string&, const std::string&) { return std::string("p.zip"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.substituted,
              std::vector<std::string>{"#(Map get M#($)(USERID)#(#)(X)#(@)(Y) ImportPackageFile)"});
    EXPECT_EQ(folder.calls, std::vector<std::string>{
                                "___Map set M#($)(USERID)#(#)(X)#(@)(Y) ImportPackageFile=p.zip"});
}

} // namespace
