#include "database/remote_db_utils.h"

#include "script/qel_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RemoteDBUtils, ReadsOneToFourPartsKeepingBrackets) {
    struct Case {
        const char* text;
        const char* server;
        const char* database;
        const char* owner;
        const char* object;
        const char* rest;
    };
    const Case kCases[] = {
        {"ELEMENT", "", "", "", "ELEMENT", "ELEMENT"},
        {"dbo.ELEMENT", "", "", "dbo", "ELEMENT", "dbo.ELEMENT"},
        {"Plant.dbo.ELEMENT", "", "Plant", "dbo", "ELEMENT", "Plant.dbo.ELEMENT"},
        {"SRV.Plant.dbo.ELEMENT", "SRV", "Plant", "dbo", "ELEMENT", "SRV.Plant.dbo.ELEMENT"},
        {"A.B.C.D.E", "A", "B", "C", "D", "A.B.C.D"},
        {"[Main Server].Plant.dbo.[Document List]", "[Main Server]", "Plant", "dbo",
         "[Document List]", "[Main Server].Plant.dbo.[Document List]"},
        {"  dbo.T where x", "", "", "dbo", "T", "dbo.T"},
        {"", "", "", "", "", ""},
        {nullptr, "", "", "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const CRemoteDBUtils name(c.text, "DefDb", "DefSrv");
        EXPECT_EQ(name.GetServer(), c.server);
        EXPECT_EQ(name.GetDatabase(), c.database);
        EXPECT_EQ(name.GetOwner(), c.owner);
        EXPECT_EQ(name.GetObjectName(), c.object);
        EXPECT_EQ(name.GetRest(), c.rest);
        EXPECT_EQ(name.GetDefaultDatabase(), "DefDb");
        EXPECT_EQ(name.GetDefaultServer(), "DefSrv");
    }
}

TEST(RemoteDBUtils, LeavesTheStreamOnTheFirstTokenAfterTheName) {
    struct Case {
        const char* text;
        const char* next;
    };
    const Case kCases[] = {{"dbo.p(1,2)", "(1,2)"}, {"A.B.C.D.E", ".E"}, {"x", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        QEL_TOKEN stream(c.text, static_cast<unsigned>(std::strlen(c.text)), 0);
        const CRemoteDBUtils name(&stream, "", "");
        EXPECT_STREQ(stream.current(), c.next);
    }
    QEL_TOKEN stream("dbo.p(1,2)", 10, 0);
    const CRemoteDBUtils name(&stream, "", "");
    EXPECT_EQ(name.GetOwner(), "dbo");
    EXPECT_EQ(name.GetObjectName(), "p");
    EXPECT_EQ(name.GetRest(), "dbo.p");
}

TEST(RemoteDBUtils, StripBracketsRemovesOneEnclosingPair) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {{"[A]", "A"},     {"A]", "A]"}, {"[A", "[A"},
                           {"[[A]]", "[A]"}, {"[]", ""},   {"", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        CRemoteDBUtils::StripBrackets(text);
        EXPECT_EQ(text, c.want);
    }
}

TEST(RemoteDBUtils, QualifiesFullyRemoteAndLike) {
    EXPECT_FALSE(CRemoteDBUtils("Plant.dbo.ELEMENT", "", "").IsFullyQualified());
    EXPECT_TRUE(CRemoteDBUtils("SRV.Plant.dbo.ELEMENT", "", "").IsFullyQualified());

    CRemoteDBUtils element("ELEMENT", "", "");
    EXPECT_EQ(element.QualifyLike("Plant.dbo.VIEW1"), "Plant.dbo.ELEMENT");
    EXPECT_EQ(element.GetDatabase(), "Plant");
    EXPECT_EQ(element.GetOwner(), "dbo");
    CRemoteDBUtils owned("sales.ORD", "", "");
    EXPECT_EQ(owned.QualifyLike("SRV.Plant.dbo.VIEW1"), "SRV.Plant.sales.ORD");

    struct Case {
        const char* other;
        bool remote;
    };
    const Case kCases[] = {
        {"dbo.T", false},         {"s1.db.dbo.T", true}, {"S1.db.dbo.T", false},
        {"S1.other.dbo.T", true}, {"other.dbo.T", true}, {"DB.dbo.T", true},
        {"db.dbo.T", false},
    };
    const CRemoteDBUtils defaults("T", "db", "S1");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(defaults.IsRemote(c.other), c.remote);
    }
}

} // namespace
