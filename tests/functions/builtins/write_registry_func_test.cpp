// "___WriteRegistry" against a registry store of the test's own: existing keys only, texts and
// 32-bit numbers, and the refusals with their lines.
#include "platform/os/registry.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;

// Calls "___WriteRegistry" through a user session and reads the registry back to see what was
// really stored. SetUp selects the store, seeds one key with a text, a number and a binary value,
// and ties the session to the calling context. Read turns a stored value into a type and a string,
// so texts and numbers compare alike. One test expects writes to succeed; the other expects return
// codes and log lines while the seeded values stay as they were.
struct Value {
    DWORD type = REG_NONE;
    std::string data; // a text without its NUL, or the number in decimal
};

class WriteRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // This comes before the first registry call, so that the key below is created in the
        // test's store. The last argument, 1, replaces a value already set.
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // SetValue passes the string's size as the byte count, so the NUL has to be part of the
        // string: "old" is stored as 4 bytes.
        SetValue(key, "Name", REG_SZ, std::string("old") + '\0');
        const DWORD five = 5;
        // The length 4 is given because the bytes of 5 include zeros, which would otherwise end or
        // empty the string.
        SetValue(key, "Count", REG_DWORD, std::string(reinterpret_cast<const char*>(&five), 4));
        // Neither a text nor a number, for the refusal of other value types.
        SetValue(key, "Blob", REG_BINARY, "\x01\x02");
        RegCloseKey(key);
        m_context.setCU(m_session.p);
        m_session->GetEnvironment().put("VAL=from the environment");
    }
    // The directory stays on disk. RegCreateKeyExA also opens an existing key, and SetUp writes
    // the three seeded values again for each test.
    void TearDown() override { unsetenv("VANTREL_REGISTRY"); }

    // A failed ASSERT_EQ leaves only this helper; SetUp goes on with its next line.
    static void SetValue(HKEY key, const char* name, DWORD type, const std::string& data) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    // The value as stored now; none when the key or the value is missing.
    static std::optional<Value> Read(const char* keyPath, const char* name) {
        HKEY key = nullptr;
        // Opening never creates a key, so looking for a missing one does not change the store.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        Value value;
        BYTE data[256] = {};
        // Holds the buffer's capacity going in and the stored byte count coming out. A value over
        // 256 bytes fails the query and reads as none.
        DWORD size = sizeof data;
        const LSTATUS read = RegQueryValueExA(key, name, nullptr, &value.type, data, &size);
        // Closed before the result is checked, so both outcomes release the key.
        RegCloseKey(key);
        if (read != ERROR_SUCCESS)
            return std::nullopt;
        if (value.type == REG_DWORD) {
            DWORD number = 0;
            std::memcpy(&number, data, sizeof number);
            // The number is printed unsigned, so a stored -1 reads as "4294967295".
            value.data = std::to_string(number);
        } else {
            value.data.assign(reinterpret_cast<const char*>(data), size);
            // Drops one closing NUL, so the 4 bytes of "old" compare as "old". Binary data takes
            // this path too.
            if (!value.data.empty() && value.data.back() == '\0')
                value.data.pop_back();
        }
        return value;
    }
    // An untagged call passes a null context, which the function must refuse with -1 and no log
    // line.
    int Call(const char* argument, bool tagged = true) {
        return m_session->CallInternalFunction(tagged ? &m_context : nullptr, "___WriteRegistry",
                                               argument, nullptr);
    }

    // Declared before the context, so the session is destroyed after the context that refers to
    // it.
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    VTL_DB_WD m_context;
};

TEST_F(WriteRegistryTest, WritesTextsAndNumbersOfExistingKeys) {
    struct Case {
        const char* argument;
        const char* name; // the value that changes
        DWORD type;
        const char* want;
    };
    // The rows run in order on one store without a reset. The existing value decides the type:
    // "42" for Count stays a number, while "17" for the new Added becomes a text. The key path
    // matches in any case.
    const Case kCases[] = {
        {"HKEY_CURRENT_USER Software\\Test Name new", "Name", REG_SZ, "new"},
        {"HKEY_CURRENT_USER software\\TEST Name \"two words\"", "Name", REG_SZ, "two words"},
        {"HKEY_CURRENT_USER Software\\Test Name \"$(VAL)\"", "Name", REG_SZ,
         "from the environment"},
        {"HKEY_CURRENT_USER Software\\Test Count 42", "Count", REG_DWORD, "42"},
        // A number value takes the decimal value of the text, as far as it goes.
        {"HKEY_CURRENT_USER Software\\Test Count 12abc", "Count", REG_DWORD, "12"},
        {"HKEY_CURRENT_USER Software\\Test Count abc", "Count", REG_DWORD, "0"},
        // Every 32-bit word can be written, a negative number as its two's complement.
        {"HKEY_CURRENT_USER Software\\Test Count 4294967295", "Count", REG_DWORD, "4294967295"},
        {"HKEY_CURRENT_USER Software\\Test Count -1", "Count", REG_DWORD, "4294967295"},
        // A new value is a text; an empty name is the key's default value.
        {"HKEY_CURRENT_USER Software\\Test Added 17", "Added", REG_SZ, "17"},
        {"HKEY_CURRENT_USER Software\\Test \"\" default", "", REG_SZ, "default"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.argument), 0) << c.argument;
        const std::optional<Value> value = Read("Software\\Test", c.name);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(value.has_value()) << c.argument;
        EXPECT_EQ(value->type, c.type) << c.argument;
        EXPECT_EQ(value->data, c.want) << c.argument;
    }
    EXPECT_TRUE(LogMessages(1234).empty());
}

TEST_F(WriteRegistryTest, RefusalsChangeNothingAndSayWhy) {
    struct Case {
        const char* argument;
        bool tagged;
        int want;
        const char* line; // the 1234 line, "" for none
    };
    // A missing or invalid argument gives -1; a key that cannot be opened or an unsupported value
    // type gives -2. The number rows lie just outside what is accepted: 4294967295 is written in
    // the test above, 4294967301 is refused.
    const Case kCases[] = {
        {"HKLM Software\\Test Name x", true, -1, "Invalid 1st Argument in ___WriteRegistry. HKLM"},
        {"HKEY_CURRENT_USER Software\\Missing Name x", true, -2,
         "___WriteRegistry Cannot open key  HKEY_CURRENT_USER Software\\Missing"},
        {"HKEY_CURRENT_USER Software\\Test Blob x", true, -2,
         "___WriteRegistry Invalid value type HKEY_CURRENT_USER Software\\Test Blob"},
        {"\"\" Software\\Test Name x", true, -1, "Empty 1st Argument in ___WriteRegistry"},
        {"HKEY_CURRENT_USER", true, -1, "Empty 2nd Argument in ___WriteRegistry"},
        {"HKEY_CURRENT_USER Software\\Test Name", true, -1,
         "Empty 4th Argument in ___WriteRegistry"},
        {"HKEY_CURRENT_USER Software\\Test Name \"\"", true, -1,
         "Empty 4th Argument in ___WriteRegistry"},
        // A number beyond 32 bits would be written as its low bits (2^32 + 5 as 5).
        {"HKEY_CURRENT_USER Software\\Test Count 4294967301", true, -1,
         "Invalid 4th Argument in ___WriteRegistry. 4294967301"},
        {"HKEY_CURRENT_USER Software\\Test Count -2147483649", true, -1,
         "Invalid 4th Argument in ___WriteRegistry. -2147483649"},
        {"$(NO_SUCH_VARIABLE)", true, -1, "Empty in ___WriteRegistry"},
        {"", true, -1, ""},
        {"HKEY_CURRENT_USER Software\\Test Name x", false, -1, ""},
    };
    for (const Case& c : kCases) {
        // Each case starts without a log, so the single line expected below can only come from its
        // own call.
        std::remove("errlog.err");
        EXPECT_EQ(Call(c.argument, c.tagged), c.want) << c.argument;
        const std::vector<std::string> lines = LogMessages(1234);
        if (c.line[0] == '\0') {
            EXPECT_TRUE(lines.empty()) << c.argument;
        } else {
            // Must hold before lines[0] is read.
            ASSERT_EQ(lines.size(), 1u) << c.argument;
            EXPECT_EQ(lines[0], c.line) << c.argument;
        }
        // Read anew after every case, so a change is reported with the argument that caused it.
        EXPECT_EQ(Read("Software\\Test", "Name")->data, "old") << c.argument;
        EXPECT_EQ(Read("Software\\Test", "Count")->data, "5") << c.argument;
        EXPECT_EQ(Read("Software\\Test", "Blob")->type, static_cast<DWORD>(REG_BINARY));
    }
    EXPECT_FALSE(Read("Software\\Missing", "").has_value()) << "no key is made";
}

} // namespace
