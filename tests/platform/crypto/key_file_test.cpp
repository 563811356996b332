#include "platform/crypto/key_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform::crypto;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string TestKeyFile() {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += static_cast<char>(i);
    return text + "Test-Pass-Phrase-2468ACE";
}

TEST(KeyFile, PathComesFromTheEnvironmentElseTheCurrentDirectory) {
    unsetenv("VANTREL_KEYFILE");
    EXPECT_EQ(key_file_path(), "vantrel.key");
    setenv("VANTREL_KEYFILE", "", 1);
    EXPECT_EQ(key_file_path(), "vantrel.key");
    setenv("VANTREL_KEYFILE", "/etc/vantrel/site.key", 1);
    EXPECT_EQ(key_file_path(), "/etc/vantrel/site.key");
}

TEST(KeyFile, ReadsTheKeyBlockAndThePassPhrase) {
    unsetenv("VANTREL_KEYFILE");
    WriteFile("vantrel.key", TestKeyFile());
    InstallationKeys keys;
    ASSERT_TRUE(read_key_file(keys));
    EXPECT_EQ(keys.keyBlock[0], 1);
    EXPECT_EQ(keys.keyBlock[39], 40);
    EXPECT_EQ(std::string(keys.passPhrase.begin(), keys.passPhrase.end()),
              "Test-Pass-Phrase-2468ACE");

    testsupport::TempDir elsewhere;
    const std::string other = elsewhere.file("other.key");
    WriteFile(other, std::string(40, 'k') + "ABCDEFGHIJKLMNOPQRSTUVWX");
    setenv("VANTREL_KEYFILE", other.c_str(), 1);
    ASSERT_TRUE(read_key_file(keys));
    EXPECT_EQ(keys.keyBlock[0], 'k');
    EXPECT_EQ(keys.passPhrase[23], 'X');
}

TEST(KeyFile, MissingShortOrLongFilesAreRefused) {
    unsetenv("VANTREL_KEYFILE");
    struct Case {
        const char* what;
        bool create;
        std::string content;
        int error;
    };
    const Case kCases[] = {
        {"missing", false, "", ENOENT},
        {"empty", true, "", EINVAL},
        {"one byte short", true, TestKeyFile().substr(1), EINVAL},
        {"one byte long", true, TestKeyFile() + "\n", EINVAL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::remove("vantrel.key");
        if (c.create)
            WriteFile("vantrel.key", c.content);
        InstallationKeys keys;
        keys.keyBlock.fill(7);
        EXPECT_FALSE(read_key_file(keys));
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(keys.keyBlock[0], 0) << "cleared";
    }
    // A pipe (which would wait for a writer for ever) or a device is no key file, refused at once.
    std::remove("vantrel.key");
    ASSERT_EQ(mkfifo("vantrel.key", 0600), 0);
    InstallationKeys keys;
    EXPECT_FALSE(read_key_file(keys));
    EXPECT_EQ(errno, EINVAL);
    std::remove("vantrel.key");
    ASSERT_EQ(symlink("/dev/zero", "vantrel.key"), 0);
    EXPECT_FALSE(read_key_file(keys));
    EXPECT_EQ(errno, EINVAL);
    std::remove("vantrel.key");
}

TEST(KeyFile, WritesNewRandomKeysWithOwnerOnlyAccessAndNeverReplacesOne) {
    ASSERT_TRUE(write_key_file("first.key"));
    ASSERT_TRUE(write_key_file("second.key"));

    struct stat info {};
    ASSERT_EQ(stat("first.key", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string first = ReadFile("first.key");
    ASSERT_EQ(first.size(), kKeyFileSize);
    EXPECT_NE(first, ReadFile("second.key"));
    for (size_t i = kKeyBlockSize; i < kKeyFileSize; ++i)
        EXPECT_TRUE(first[i] > ' ' && first[i] <= '~') << "pass phrase character " << i;

    setenv("VANTREL_KEYFILE", "first.key", 1);
    InstallationKeys keys;
    EXPECT_TRUE(read_key_file(keys));

    EXPECT_FALSE(write_key_file("first.key"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile("first.key"), first);

    EXPECT_FALSE(write_key_file("no/such/folder/x.key"));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
