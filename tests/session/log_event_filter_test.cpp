// The log-event filter on its own: the built-in events, new names, the value rules of the
// configuration and the write depth.
#include "session/log_event_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogEventFilter, TheFourteenBuiltInEventsAreEnabledByName) {
    const CLogEventFilter filter;
    const char* const kNames[] = {
        "VTL_LOGIN",    "VTL_LOGOUT",      "VTL_F_OPEN",      "VTL_F_DOWNLOAD",  "VTL_F_SAVEAS",
        "VTL_F_DELETE", "VTL_DB_INSERT",   "VTL_DB_UPDATE",   "VTL_DB_DELETE",   "VTL_EXPORT",
        "VTL_IMPORT",   "VTL_EXPORT_FILE", "VTL_IMPORT_FILE", "VTL_CHANGESTATUS"};
    // Ids count from 1 in the order of kNames, so VTL_LOGIN is 1 and VTL_CHANGESTATUS is 14;
    // reordering the names breaks the test.
    int id = 0;
    for (const char* name : kNames) {
        ++id;
        EXPECT_EQ(filter.FindEventId(name), id) << name;
        EXPECT_EQ(filter.GetEventName(id), name);
        EXPECT_TRUE(filter.IsEnabled(id)) << name;
    }
    EXPECT_TRUE(filter.IsLoggingOn());
    EXPECT_TRUE(filter.IsDefaultEnabled());
}

TEST(LogEventFilter, UnknownIdsAndNames) {
    CLogEventFilter filter;
    // 0 and 15 lie just outside the built-in range of 1 to 14. 2001 is the first id given to a new
    // name, and is still unknown here because nothing has been added.
    for (const int id : {0, -1, 15, 99, 2001}) {
        EXPECT_EQ(filter.GetEventName(id), "unknown") << id;
        EXPECT_FALSE(filter.IsEnabled(id)) << id;
    }
    // Names are case-sensitive: a lower-case built-in name is a new event.
    EXPECT_EQ(filter.FindEventId("vtl_login"), 0);
    EXPECT_EQ(filter.GetOrAddEventId("vtl_login"), 2001);
    EXPECT_EQ(filter.GetOrAddEventId("SCRIPT_EVENT"), 2002);
    EXPECT_EQ(filter.GetOrAddEventId("vtl_login"), 2001);
    EXPECT_EQ(filter.GetOrAddEventId("VTL_LOGIN"), 1);
    EXPECT_EQ(filter.GetEventName(2002), "SCRIPT_EVENT");
    EXPECT_TRUE(filter.IsEnabled(2002)); // the default state

    // SetEnabled adds a new name, and AddEvent overwrites an entry.
    EXPECT_TRUE(filter.SetEnabled("OTHER", false));
    // The names added above took 2001 and 2002, so this one gets 2003, even though it was added as
    // disabled.
    EXPECT_EQ(filter.FindEventId("OTHER"), 2003);
    EXPECT_FALSE(filter.IsEnabled(2003));
    EXPECT_EQ(filter.AddEvent(2003, "RENAMED", true), 2003);
    EXPECT_EQ(filter.GetEventName(2003), "RENAMED");
    EXPECT_TRUE(filter.IsEnabled(2003));
}

TEST(LogEventFilter, ValueRules) {
    struct Case {
        const char* value;
        bool asDefault;
        bool asEvent;
    };
    // The two parsers differ only for text that is neither a true/false word nor a number of
    // digits: "off" leaves the default on but turns a single event off. Leading blanks are
    // skipped, so "  0" is off for both. 4294967296 is 2 to the power of 32 and would become 0 if
    // cut to 32 bits, yet it has to count as on.
    const Case kCases[] = {
        {"true", true, true},       {"TRUE", true, true},    {"True", true, true},
        {"false", false, false},    {"FALSE", false, false}, {"  false", false, false},
        {"0", false, false},        {"5", true, true},       {"07", true, true},
        {"1", true, true},          {"off", true, false},    {"yes", true, false},
        {"", true, false},          {"  0", false, false},   {"-1", true, false},
        {"falsey", true, false},    {"truely", true, false}, {"%s%n", true, false},
        {"4294967296", true, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CLogEventFilter::ParseDefaultValue(c.value), c.asDefault) << c.value;
        EXPECT_EQ(CLogEventFilter::ParseEventValue(c.value), c.asEvent) << c.value;
    }
}

TEST(LogEventFilter, TheWriteDepthLetsOneWriterIn) {
    CLogEventFilter filter;
    EXPECT_FALSE(filter.IsWriting());
    EXPECT_TRUE(filter.TryEnterWrite());
    EXPECT_TRUE(filter.IsWriting());
    // A refused attempt must not raise the depth: the single LeaveWrite that follows is enough to
    // end the writing.
    EXPECT_FALSE(filter.TryEnterWrite());
    filter.LeaveWrite();
    EXPECT_FALSE(filter.IsWriting());
    filter.LeaveWrite(); // never below 0
    EXPECT_TRUE(filter.TryEnterWrite());
    filter.LeaveWrite();

    filter.SwitchLoggingOff();
    EXPECT_FALSE(filter.IsLoggingOn());
}

} // namespace
