#include "base/password_cipher.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadFile;

// The fixed test key: key block 01 02 ... 28 and a 24-character pass phrase.
void WriteTestKeyFile(const std::string& path, char first = 1) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += static_cast<char>(first + i);
    testsupport::WriteFile(path, text + "Test-Pass-Phrase-2468ACE");
    chmod(path.c_str(), 0600);
}

class PasswordCipherTest : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("VANTREL_KEYFILE");
        WriteTestKeyFile("vantrel.key");
    }

    static int Cipher(const std::string& password, std::string& text, int size = 300) {
        text.assign(static_cast<size_t>(size), '#');
        const int result = CSWProtect::cipherPwd(password.data(), static_cast<int>(password.size()),
                                                 text.data(), size);
        text.resize(std::strlen(text.c_str()));
        return result;
    }

    static int Decipher(const std::string& text, std::string& plain, int size = 300) {
        plain.assign(static_cast<size_t>(size), '#');
        const int result =
            CSWProtect::decipherPwd(text.data(), static_cast<int>(text.size()), plain.data(), size);
        plain.resize(std::strlen(plain.c_str()));
        return result;
    }

    static std::string Log() { return ReadFile("errlog.err"); }
};

TEST_F(PasswordCipherTest, RoundTripAndTextForm) {
    const std::string kPasswords[] = {
        "a",
        "Geheim7",
        "Geheim78",
        "fifteen chars!!",
        "sixteen chars!!!",
        "with  blanks ",
        "Kennwort \xC4\xD6\xDC\xDF\x80",
        std::string(79, 'z'),
    };
    for (const std::string& password : kPasswords) {
        SCOPED_TRACE(password);
        std::string text, again, plain;
        ASSERT_EQ(Cipher(password, text), 0);
        const size_t n = (password.size() / 8 + 1) * 8;
        EXPECT_EQ(text.size(), 2 * n + 10);
        char head[9];
        std::snprintf(head, sizeof head, "CCRY%4.4lX", static_cast<unsigned long>(n));
        EXPECT_EQ(text.substr(0, 8), head);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
        unsigned sum = 0;
        for (unsigned char c : text.substr(0, text.size() - 2))
            sum += c;
        EXPECT_EQ((sum + std::stoul(text.substr(text.size() - 2), nullptr, 16)) % 256, 0u);

        ASSERT_EQ(Cipher(password, again), 0);
        EXPECT_EQ(again, text) << "the same password gives the same text";
        ASSERT_EQ(Decipher(text, plain), 0);
        EXPECT_EQ(plain, password);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(PasswordCipherTest, KnownCipherTextsOfTheTestKey) {
    std::string text, plain;
    ASSERT_EQ(Cipher("Geheim7", text), 0);
    EXPECT_EQ(text, "CCRY0008A338C034B7F4F24D6B");
    ASSERT_EQ(Cipher("Geheim78", text), 0);
    EXPECT_EQ(text, "CCRY001039FB2A30114EEACC14E66A9182AD53F4CB");
    ASSERT_EQ(Decipher("CCRY0008A338C034B7F4F24D6B"
                       "Zusatz",
                       plain),
              0)
        << "characters after the cipher text are ignored";
    EXPECT_EQ(plain, "Geheim7");
}

TEST_F(PasswordCipherTest, OtherTextsComeBackUnchangedWithoutALogLine) {
    const std::string good = "CCRY0008A338C034B7F4F24D6B";
    std::string damagedDigit = good, damagedCheck = good;
    damagedDigit[12] = 'F';
    damagedCheck[24] = '7';
    const std::string kTexts[] = {
        "secret",     "CCRY00",     "CCRYXYZ8A338C034B7F4F24D6B",
        damagedDigit, damagedCheck, good.substr(0, 25),
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        std::string plain;
        EXPECT_EQ(Decipher(text, plain), -1);
        EXPECT_EQ(plain, text);
    }
    std::string cut;
    EXPECT_EQ(Decipher("a plain password", cut, 8), -1);
    EXPECT_EQ(cut, "a plain");
    EXPECT_EQ(Log(), "");
}

TEST_F(PasswordCipherTest, EmptyPasswordIsNotEnciphered) {
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CSWProtect::cipherPwd("", 0, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
    EXPECT_EQ(Log(), "");
}

TEST_F(PasswordCipherTest, BuffersTooSmallAreLoggedWithoutThePassword) {
    std::string text, plain;
    EXPECT_EQ(Cipher("Geheim7", text, 26), 2) << "2n+10 leaves no room for the NUL";
    EXPECT_EQ(Cipher("Geheim7", text, 27), 0);

    // The plain text does not fit: the cipher text is handed back, cut.
    EXPECT_EQ(Decipher(text, plain, 7), 2);
    EXPECT_EQ(plain, "CCRY00");

    const std::string log = Log();
    EXPECT_NE(log.find("(00002)Crypting not successfull. 2, 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("(00001)DeCrypting not successfull. 2, 0x"), std::string::npos) << log;
    EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
}

TEST_F(PasswordCipherTest, MissingKeyFile) {
    std::remove("vantrel.key");
    std::string text, plain;
    EXPECT_EQ(Cipher("Geheim7", text), -1);
    EXPECT_EQ(Decipher("CCRY0008A338C034B7F4F24D6B", plain), -1);
    EXPECT_EQ(plain, "CCRY0008A338C034B7F4F24D6B");

    const std::string log = Log();
    EXPECT_NE(log.find("(00002)makeCryptKey not successfull. 2, 0x00000002"), std::string::npos)
        << log;
    EXPECT_NE(log.find("(00001)makeCryptKey not successfull. 2, 0x00000002"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
}

TEST_F(PasswordCipherTest, KeyFileNamedByTheEnvironment) {
    testsupport::TempDir elsewhere;
    const std::string path = elsewhere.file("site.key");
    WriteTestKeyFile(path, 'A');
    setenv("VANTREL_KEYFILE", path.c_str(), 1);

    std::string text, plain;
    ASSERT_EQ(Cipher("Geheim7", text), 0);
    EXPECT_NE(text, "CCRY0008A338C034B7F4F24D6B");
    ASSERT_EQ(Decipher(text, plain), 0);
    EXPECT_EQ(plain, "Geheim7");
}

TEST_F(PasswordCipherTest, ThreadsCipherAtTheSameTime) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                const std::string password = "pw-" + std::to_string(t) + "-" + std::to_string(i);
                char text[64], plain[64];
                if (CSWProtect::cipherPwd(password.data(), static_cast<int>(password.size()), text,
                                          sizeof text) != 0 ||
                    CSWProtect::decipherPwd(text, static_cast<int>(std::strlen(text)), plain,
                                            sizeof plain) != 0 ||
                    password != plain)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
