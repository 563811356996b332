#include "platform/os/registry.h"
#include "script/registry_values.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RegistryValues : public testing::Test {
protected:
    void SetUp() override {
        m_path = (fs::current_path() / "registry_values").string();
        fs::remove(m_path);
        setenv("VANTREL_REGISTRY", m_path.c_str(), 1);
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

    std::string m_path;
};

TEST_F(RegistryValues, ReadsWholeStringValuesOrNothing) {
    const std::string fits(1023, 'f');   // 1024 bytes with its NUL
    const std::string longer(1024, 'l'); // 1025 bytes
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Name", "value");
    SetText(HKEY_CURRENT_USER, "Software\\Maker", nullptr, "default");
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Fits", fits);
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Long", longer);
    Set(HKEY_CURRENT_USER, "Software\\Maker", "Word", REG_DWORD, std::string("\x01\0\0\0", 4));
    Set(HKEY_CURRENT_USER, "Software\\Maker", "NoNul", REG_SZ, "abc");
    struct Case {
        const char* key;
        const char* name;
        std::string want;
    };
    const Case kCases[] = {
        {"Software\\Maker", "Name", "value"}, {"software\\maker", "NAME", "value"},
        {"Software\\Maker", "", "default"},   {"Software\\Maker", nullptr, "default"},
        {"Software\\Maker", "Fits", fits},    {"Software\\Maker", "Long", ""},
        {"Software\\Maker", "Word", ""},      {"Software\\Maker", "NoNul", "abc"},
        {"Software\\Maker", "Missing", ""},   {"Software\\Nobody", "Name", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.name ? c.name : "(null)"));
        EXPECT_EQ(reg_hkcu_value(c.key, c.name), c.want);
    }
    EXPECT_EQ(reg_hkcr_value("Software\\Maker", "Name"), "") << "another root";
    SetText(HKEY_CLASSES_ROOT, ".txt", nullptr, "txtfile");
    EXPECT_EQ(reg_hkcr_value(".txt", nullptr), "txtfile");
}

TEST_F(RegistryValues, ExpandsExpandableStringsThatStillFit) {
    setenv("REGVAL_HOME", "/home/x", 1);
    setenv("REGVAL_BIG", std::string(1100, 'b').c_str(), 1);
    SetText(HKEY_CURRENT_USER, "Env", "Short", "%REGVAL_HOME%/bin", REG_EXPAND_SZ);
    SetText(HKEY_CURRENT_USER, "Env", "Unknown", "%REGVAL_NONE%/bin", REG_EXPAND_SZ);
    SetText(HKEY_CURRENT_USER, "Env", "Big", "%REGVAL_BIG%", REG_EXPAND_SZ);
    EXPECT_EQ(reg_hkcu_value("Env", "Short"), "/home/x/bin");
    EXPECT_EQ(reg_hkcu_value("Env", "Unknown"), "%REGVAL_NONE%/bin");
    EXPECT_EQ(reg_hkcu_value("Env", "Big"), "%REGVAL_BIG%") << "too long expanded: kept";
}

TEST_F(RegistryValues, LocalMachineValuesAreFoundInEitherView) {
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Product", "PRGPATH", "/opt/64");
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker\\Product", "DATPATH", "/srv/32");
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker\\Product", "PRGPATH", "/opt/32");
    EXPECT_EQ(reg_hklm_value("SOFTWARE\\Maker\\Product", "PRGPATH"), "/opt/64");
    EXPECT_EQ(reg_hklm_value("SOFTWARE\\Maker\\Product", "DATPATH"), "/srv/32");
    EXPECT_EQ(reg_hklm_view_value("SOFTWARE\\Maker\\Product", "PRGPATH", 0), "/opt/32");
    EXPECT_EQ(reg_hklm_view_value("SOFTWARE\\Maker\\Product", "DATPATH", 1), "");
    EXPECT_EQ(reg_hklm_value("SOFTWARE\\Maker\\Product", "Missing"), "");
}

TEST_F(RegistryValues, AnUnreadableRegistryGivesEmptyTexts) {
    SetText(HKEY_CURRENT_USER, "Software\\Maker", "Name", "value");
    testsupport::WriteFile(m_path, "VANTREL-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\n"
                                   "V 1 Name xZZ\ngarbage\n");
    EXPECT_EQ(reg_hkcu_value("Software", "Name"), "");
    EXPECT_EQ(reg_hklm_value("Software", "Name"), "");
}

} // namespace
