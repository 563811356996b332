// Universal names from mount tables as /proc/self/mountinfo writes them: the network file
// systems with their sources, escaped blanks, the deciding mount, lines of other forms, paths on
// no network mount, and the lookup of a file's path through a replaced reader.
#include "platform/os/mount_table.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using platform::os::UniversalName;
using platform::os::UniversalNameInMounts;

constexpr const char* kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/docs rw,relatime shared:5 - cifs //fileserver/docs rw,vers=3.0\n"
    "31 22 0:41 / /mnt/smb3 rw - smb3 \\\\winsrv\\share rw\n"
    "32 22 0:42 / /net/home rw - nfs nas:/export/home rw\n"
    "33 22 0:43 / /net/v4 rw master:2 extra:3 - nfs4 [fe80::1]:/data/ rw\n"
    "34 30 0:40 /projects /mnt/docs/bind rw - cifs //fileserver/docs rw\n"
    "35 22 0:44 / /mnt/with\\040blank rw - cifs //srv/team\\040share rw\n"
    "36 22 0:45 / /mnt/tmp rw - tmpfs tmpfs rw\n"
    "37 22 0:46 / /mnt/other rw - cifs notashare rw\n"
    "short line\n"
    "38 22 0:47 / /mnt/nosep rw cifs //a/b rw\n"
    "39 22 0:48 / /mnt/docs rw - cifs //newer/docs rw\n";

TEST(MountTable, UniversalNamesOfNetworkMounts) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    const Case kCases[] = {
        // The last line of a mount point covers the earlier ones.
        {"/mnt/docs/a/b.txt", "//newer/docs/a/b.txt"},
        {"/mnt/docs", "//newer/docs"},
        {"/mnt/docsx/a.txt", std::nullopt},
        {"/mnt/smb3/x.dwg", "//winsrv/share/x.dwg"},
        {"/net/home/u/f", "//nas/export/home/u/f"},
        {"/net/v4/f", "//[fe80::1]/data/f"},
        // A mount of a part of the share shows its root inside the share.
        {"/mnt/docs/bind/p.txt", "//fileserver/docs/projects/p.txt"},
        {"/mnt/with blank/a b.txt", "//srv/team share/a b.txt"},
        {"/mnt/tmp/a", std::nullopt},
        {"/mnt/other/a", std::nullopt},
        {"/mnt/nosep/a", std::nullopt},
        {"/home/user/a.txt", std::nullopt},
        {"relative/a.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(UniversalNameInMounts(c.path, kTable), c.name) << c.path;
}

TEST(MountTable, TablesWithoutAUsableMount) {
    for (const char* table :
         {"", "\n\n", "1 2 3\n", "30 22 0:40 / /mnt/docs rw - cifs\n",
          "30 22 0:40 / mnt/docs rw - cifs //s/d rw\n", "30 22 0:40 / /mnt/docs - cifs //s/d\n",
          // An nfs source whose server part holds a slash names no server.
          "30 22 0:40 / /mnt/docs rw - nfs /:/ rw\n",
          "30 22 0:40 / /mnt/docs rw - nfs a/b:/x rw\n"})
        EXPECT_EQ(UniversalNameInMounts("/mnt/docs/a", table), std::nullopt) << table;
    // A root mount of a network file system holds every path.
    EXPECT_EQ(UniversalNameInMounts("/a/b", "1 0 0:1 / / rw - nfs srv:/root rw"), "//srv/root/a/b");
}

std::string g_table;

std::string TestTable() {
    return g_table;
}

TEST(MountTable, AFilesPathIsResolvedAndLookedUp) {
    testsupport::WriteFile("doc.txt", "x");
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(".", resolved), nullptr);
    const std::string here = resolved;
    g_table = "40 1 0:50 / " + here + " rw - cifs //server/share rw\n";
    platform::os::SetMountTableReader(TestTable);
    EXPECT_EQ(UniversalName("doc.txt"), "//server/share/doc.txt");
    EXPECT_EQ(UniversalName("./sub/..\\doc.txt"), std::nullopt) << "through a folder not there";
    EXPECT_EQ(UniversalName("missing.txt"), std::nullopt);
    EXPECT_EQ(UniversalName("//host/share/x"), "//host/share/x");
    EXPECT_EQ(UniversalName("\\\\host\\share\\x"), "\\\\host\\share\\x");
    EXPECT_EQ(UniversalName(nullptr), std::nullopt);
    g_table = "40 1 0:50 / " + here + " rw - ext4 /dev/sdb rw\n";
    EXPECT_EQ(UniversalName("doc.txt"), std::nullopt);
    platform::os::SetMountTableReader(nullptr);
    EXPECT_NE(platform::os::ReadMountTable().find(" - "), std::string::npos)
        << "the process's own table";
}

} // namespace
