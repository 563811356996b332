#include "platform/dbserver/database_location.h"
#include "platform/dbserver/server_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using platform::dbserver::LocateDatabase;

TEST(DatabaseLocation, AServerAndCatalogNameAFileBelowTheRoot) {
    testsupport::TempDir root;
    setenv("VANTREL_DATABASE_ROOT", root.path().c_str(), 1);
    std::filesystem::create_directory(root.path() / "srv");
    testsupport::WriteFile(root.file("srv/Sales.db"), "");
    testsupport::WriteFile(root.file("plain.db"), "");
    struct Case {
        std::string data_source;
        std::string catalog;
        std::string file;
    };
    const Case kCases[] = {
        {"srv", "Sales", root.file("srv/Sales.db")},
        {"srv", "SALES", root.file("srv/Sales.db")}, // the catalog's case is ignored
        {"srv", "OTHER", root.file("srv/OTHER.db")},
        {"srv", "", root.file("srv/master.db")},
        {"", "X", root.file("X.db")},
        {root.file("srv"), "Sales", root.file("srv/Sales.db")},
        {root.file("plain.db"), "ignored", root.file("plain.db")},
        {root.file("new.DB"), "", root.file("new.DB")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data_source + " / " + c.catalog);
        EXPECT_EQ(std::filesystem::path(LocateDatabase(c.data_source, c.catalog).file),
                  std::filesystem::path(c.file));
    }
    // A catalog is a name, never a path; so is a server name without a "/".
    for (const char* name : {"..", "a/b", "."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(LocateDatabase("srv", name), platform::dbserver::ServerError);
    }
    EXPECT_THROW(LocateDatabase("..", "Sales"), platform::dbserver::ServerError);
    unsetenv("VANTREL_DATABASE_ROOT");
}

} // namespace
