// The function table: registration, lookup by name, the owner and the dumps.
#include "framework_support.h"

#include "functions/framework/pubfunc_hash.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using frameworktest::AddProbe;
using frameworktest::ProbeFunc;

namespace {

// Print of one function and of the table: the function lines bucket by bucket, in name order
// within a bucket; CollectNames in the same order.
TEST(PublicFuncList, PrintAndCollectNamesShareTheOrder) {
    CPublicFuncList table(nullptr);
    // "AB" and "___B"... land in buckets by hash; collect the expected order from the hashes.
    const char* kNames[] = {"___Zeta", "___alpha", "AB", "___Return_0", "x"};
    for (const char* name : kNames)
        AddProbe(table, name, 0);
    AddProbe(table, "", 0);

    std::vector<std::pair<std::string, std::string>> order; // (bucket, upper name) -> name
    for (const char* name : kNames) {
        ProbeFunc probe(nullptr, name, 0);
        char key[64];
        std::snprintf(key, sizeof key, "%02u", probe.GetHash() % kPubFuncBuckets);
        order.emplace_back(std::string(key) + probe.GetUpperName(), name);
    }
    order.emplace_back("00", ""); // bucket 0, empty name first
    std::sort(order.begin(), order.end());

    std::vector<std::string> names;
    EXPECT_EQ(table.CollectNames(names), 0);
    std::vector<std::string> wantNames;
    std::string wantDump;
    for (const auto& entry : order) {
        const std::string& name = entry.second;
        if (!name.empty()) {
            wantNames.push_back(name);
            ProbeFunc probe(nullptr, name.c_str(), 0);
            char line[128];
            std::snprintf(line, sizeof line, "%-32s (L:%2.2d,H:%3.3d) ", name.c_str(),
                          static_cast<int>(name.size()),
                          static_cast<int>(probe.GetHash() % kPubFuncBuckets));
            wantDump += line;
        }
        wantDump += "\n";
    }
    EXPECT_EQ(names, wantNames);

    ASSERT_EQ(table.DumpToFile("dump.txt"), 0);
    EXPECT_EQ(testsupport::ReadFile("dump.txt"), wantDump);
    EXPECT_EQ(table.DumpToFile("no/such/dir/dump.txt"), -1);
    EXPECT_EQ(table.Print(nullptr), -1);
}

TEST(PublicFuncList, AddRefusesNullAndNamesThatDifferOnlyInCase) {
    CPublicFuncList table(nullptr);
    EXPECT_EQ(table.add(nullptr), -1);
    ProbeFunc& unnamed = AddProbe(table, "", 0);
    ProbeFunc unnamedAgain(&table, "", 0);
    EXPECT_EQ(table.add(&unnamedAgain), -1);
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_STREQ(unnamed.GetName(), "");
    ProbeFunc& first = AddProbe(table, "___ChangeField", 0);
    ProbeFunc again(&table, "___CHANGEFIELD", 0);
    EXPECT_EQ(table.add(&again), -1);
    struct Case {
        const char* name;
        bool found;
    };
    const Case kCases[] = {
        {"___changefield", true}, {"___ChangeField", true},   {"___CHANGEFIELD", true},
        {"___ChangeFiel", false}, {"___ChangeField ", false}, {"", false},
        {nullptr, false}};
    for (const Case& c : kCases)
        EXPECT_EQ(table.Find(c.name), c.found ? &first : nullptr) << (c.name ? c.name : "(null)");
    // A name longer than the lookup's stack buffer.
    const std::string longName = "___" + std::string(300, 'q');
    ProbeFunc& big = AddProbe(table, longName.c_str(), 0);
    std::string upper = "___" + std::string(300, 'Q');
    EXPECT_EQ(table.Find(upper.c_str()), &big);
}

TEST(PublicFuncList, TheOwnerIsSetOnce) {
    const CComPtr<CVANTRELUser> first = CVANTRELUser::Create();
    const CComPtr<CVANTRELUser> second = CVANTRELUser::Create();
    CPublicFuncList table(nullptr);
    EXPECT_EQ(table.GetOwner(), nullptr);
    EXPECT_EQ(table.GetCallDepth(), 0);
    table.IncCallDepth(); // nothing is counted without an owner
    EXPECT_EQ(table.GetCallDepth(), 0);
    table.SetOwner(first);
    table.SetOwner(second);
    EXPECT_EQ(table.GetOwner(), static_cast<CVANTRELUser*>(first));
    table.IncCallDepth();
    EXPECT_EQ(first->GetCallDepth(), 1);
    table.DecCallDepth();
    table.DecCallDepth();
    EXPECT_EQ(first->GetCallDepth(), 0);
}

} // namespace
