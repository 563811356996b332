#include "exchange/staging_etype_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StagingEtypeFolder, StagingPrefixesMapToTheImportFolderType) {
    struct Case {
        const char* name;
        bool staging;
    };
    const Case kCases[] = {
        {"QEL_EXP", true},   {"QEL_EXP_0815", true}, {"QEL_XEXP12", true}, {"QEL_HEXPORT", true},
        {"qel_exp_1", true}, {"qel_xexp_9", true},   {"Qel_HExp_2", true}, {"qel_ex", false},
        {"QEL_EX", false},   {"XQEL_EXP", false},    {"Documents", false}, {"", false},
        {nullptr, false},
    };
    for (const Case& c : kCases) {
        std::string type = "unchanged";
        EXPECT_EQ(GetStagingEtypeFolder(c.name, type), c.staging) << (c.name ? c.name : "null");
        EXPECT_EQ(type, c.staging ? "Folder_Import" : "unchanged") << (c.name ? c.name : "null");
    }
}

} // namespace
