/*
 * Checks that CProfileLayers turns the chain found by a CProfileManager into numbered layers. The
 * manager is initialised from the table first, then Build asks it for a user's chain, and the
 * lookups are tried in both directions. Layer 0 is the profile itself and the last layer the most
 * general one.
 */
#include "configuration/profile_layers.h"

#include "configuration/profile_manager.h"
#include "profile_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProfileLayersTest, BuildGivesTheChainItsLayers) {
    cfgtest::ProfileTable table(false);
    table.Tier("GLOBAL", "1");
    table.Tier("GROUP:", "2");
    table.Tier("USER:", "3");
    table.Registration("GLOBAL", "2");
    table.Registration("GROUP:ADMIN", "3");
    table.Registration("USER:BOB", "4");
    table.User("bob", "admin");
    CProfileManager manager;
    manager.Init(table.ConnectBstr(), cfgtest::ProfileTable::Table());

    CProfileLayers layers;
    EXPECT_TRUE(layers.IsEmpty());
    EXPECT_EQ(layers.GetFirstLayer(), -1);
    EXPECT_EQ(layers.GetLastLayer(), -1);
    EXPECT_FALSE(layers.IsValidLayer(0));

    // BOB is 4, his active group ADMIN 3 and GLOBAL 2, so the layers are 4, 3, 2. The case of the
    // name does not matter.
    layers.Build(manager, "user:bob");
    EXPECT_EQ(layers.GetProfiles(), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(layers.GetCount(), 3);
    EXPECT_EQ(layers.GetFirstLayer(), 0);
    EXPECT_EQ(layers.GetLastLayer(), 2);
    struct Case {
        int layer;
        int profile; // of the layer; 0 for none
        bool valid;
    };
    // Layers 3 and -1 lie just outside the range 0 to 2 and answer with profile 0 instead of
    // failing.
    for (const Case& c : {Case{0, 4, true}, Case{1, 3, true}, Case{2, 2, true}, Case{3, 0, false},
                          Case{-1, 0, false}}) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(layers.IsValidLayer(c.layer), c.valid);
        EXPECT_EQ(layers.GetProfile(c.layer), c.profile);
        if (c.valid) {
            EXPECT_EQ(layers.FindLayer(c.profile), c.layer);
            EXPECT_TRUE(layers.Contains(c.profile));
        }
    }
    EXPECT_EQ(layers.FindLayer(7), -1);
    EXPECT_FALSE(layers.Contains(7));

    // An unknown profile leaves no layers behind.
    EXPECT_THROW(layers.Build(manager, "USER:NOBODY"), long);
    // The old chain 4, 3, 2 must not survive a failed Build, or lookups would answer for the wrong
    // profile.
    EXPECT_TRUE(layers.IsEmpty());
    EXPECT_EQ(layers.FindLayer(4), -1);
}

} // namespace
