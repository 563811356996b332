// The registry functions of the normal list: string values below each root, the default value,
// the format behind a value name, the key path substituted, the 64-bit and default views of
// HKEY_LOCAL_MACHINE, and the values that insert nothing (missing, too long, of another type).
#include "script/subst_registry.h"

#include "platform/os/registry.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class RegistryCalls : public testing::Test {
protected:
    void SetUp() override {
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        m_session = CVANTRELUser::Create();
    }

    static void Set(HKEY root, const char* keyPath, const char* name, DWORD type,
                    const std::string& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetText(HKEY root, const char* keyPath, const char* name, const std::string& text,
                        DWORD type = REG_SZ) {
        Set(root, keyPath, name, type, std::string(text.c_str(), text.size() + 1));
    }
    std::optional<std::string> Normal(const char* text) {
        return m_session->GetSubstFuncListNormal().Substitute(nullptr, text);
    }

    CComPtr<CVANTRELUser> m_session;
};

TEST_F(RegistryCalls, StringValuesOfEachRoot) {
    setenv("REGCALL_BIG", std::string(1100, 'b').c_str(), 1);
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Name", "value");
    SetText(HKEY_CURRENT_USER, "Software\\Maker", nullptr, "default");
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Long", std::string(1024, 'l'));
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Big", "%REGCALL_BIG%", REG_EXPAND_SZ);
    SetText(HKEY_CLASSES_ROOT, ".txt", nullptr, "txtfile");
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Product", "PRGPATH", "/opt/64");
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker\\Product", "PRGPATH", "/opt/32");
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker\\Product", "DATPATH", "/srv/32");
    m_session->GetEnvironment().put("KEY=Software\\Maker");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"#(HKCU Software\\Maker Name)", "value"},
        {"#( hkcu \"software\\maker\" \"NAME\" :A)", "VALUE"},
        {"#(HKCU Software\\Maker)|#(HKCU Software\\Maker \"\")", "default|default"},
        {"#(HKCU $(KEY) Name)", "value"},
        {"[#(HKCU Software\\Maker Missing)][#(HKCU Software\\Nobody Name)]", "[][]"},
        {"[#(HKCU Software\\Maker Long)]", "[]"},
        {"#(HKCU Software\\Maker Big)", "%REGCALL_BIG%"},
        // The format follows a value name only: here it is the value name.
        {"[#(HKCU Software\\Maker :A)]", "[]"},
        {"#(HCLS .txt)|[#(HKCU .txt)]", "txtfile|[]"},
        // The 64-bit view first, the default view for what it lacks.
        {"#(HLOM SOFTWARE\\Maker\\Product PRGPATH)|#(HLOM SOFTWARE\\Maker\\Product DATPATH)",
         "/opt/64|/srv/32"},
        // No key path, no parentheses, another keyword: not these functions' calls.
        {"[#(HKCU)][#(HKCU  )]#HKCU x", "[][]#HKCU x"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text), c.want) << c.text;
    EXPECT_TRUE(testsupport::LogMessages(4719).empty());
}

TEST_F(RegistryCalls, AValueOfAnotherTypeInsertsNothingAndIsReported) {
    Set(HKEY_CURRENT_USER, "Software\\Maker", "Word", REG_DWORD, std::string("\x01\0\0\0", 4));
    Set(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker", "Bytes", REG_BINARY, "ab");
    EXPECT_EQ(Normal("[#(HKCU Software\\Maker Word)]"), "[]");
    EXPECT_EQ(Normal("[#(HLOM SOFTWARE\\Maker Bytes :A)]"), "[]");
    EXPECT_EQ(testsupport::LogMessages(4719),
              (std::vector<std::string>{
                  "#(HKCU \"Software\\Maker\" Word): the value is no string value",
                  "#(HLOM \"SOFTWARE\\Maker\" Bytes): the value is no string value"}));
}

} // namespace
