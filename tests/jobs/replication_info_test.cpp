// The replication support's questions that need no database: whether a record is being handed
// to another site, keys written as numbers, and the answers without a record or a session.
#include "jobs/replication_info.h"

#include "jobs/replication_fields.h"

#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A record whose GetValue of "FILE_ORIG_TO" gives the value, or fails without one.
class OriginRecord : public testsupport::RecordDouble {
public:
    explicit OriginRecord(std::optional<CComVariant> value) : m_value(std::move(value)) {}
    HRESULT GetValue(VARIANT item, VARIANT* out) override {
        // The type is checked before bstrVal is read, as the member is valid only for VT_BSTR. Any
        // other field name fails too, so an answer cannot rest on another field.
        if (!m_value || item.vt != VT_BSTR ||
            platform::com::BstrToAnsi(item.bstrVal) != "FILE_ORIG_TO")
            return E_FAIL;
        // The caller gets a copy of its own and may clear it; the stored value stays for the next
        // reading. VariantCopy clears the target first, so it must be an initialized variant.
        return VariantCopy(out, &*m_value);
    }

private:
    // No value at all stands for a failing read, which is different from a value that is null.
    std::optional<CComVariant> m_value;
};

TEST(ReplicationInfo, ARecordIsHandedOnWhenItsTargetIsNotBlank) {
    CComVariant null;
    // A new CComVariant is VT_EMPTY, so the null type has to be set by hand.
    null.vt = VT_NULL;
    struct Case {
        const char* what;
        std::optional<CComVariant> value;
        bool want;
    };
    // A number counts as a target as well, here 7. Characters below the blank are treated like
    // blanks: \x1f is 31, just under 32.
    const Case kCases[] = {
        {"a site", CComVariant(u"SITE2"), true},
        {"a number", CComVariant(LONG(7)), true},
        {"empty", CComVariant(u""), false},
        {"blanks", CComVariant(u"  \t "), false},
        {"line ends and other characters below the blank", CComVariant(u"\r\n\x1f "), false},
        {"null", null, false},
        {"unreadable", std::nullopt, false},
    };
    // No session is needed here, since the question is answered from the record alone.
    const ReplicationInfo replication(nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OriginRecord record(c.value);
        EXPECT_EQ(replication.HasFileOrigTo(&record), c.want);
    }
    EXPECT_FALSE(replication.HasFileOrigTo(nullptr));
}

TEST(ReplicationInfo, KeysAreWrittenAsTheNumbersTheyHold) {
    struct Case {
        const char16_t* text;
        const char* want; // "" for no number
    };
    // The number is rewritten in its shortest form: "1001.00000" loses its zeros, "007" becomes
    // "7", and 100000000000 shows that 32 bits are not the limit. An exponent, a hex prefix, a
    // second point, a sign in the middle or any other text gives an empty result, not the number
    // at its start.
    const Case kCases[] = {
        {u"1001", "1001"},   {u"1001.00000", "1001"},
        {u" 12.5 ", "12.5"}, {u"-3", "-3"},
        {u"007", "7"},       {u"100000000000", "100000000000"},
        {u"", ""},           {u"1 OR 1=1", ""},
        {u"1e5", ""},        {u"0x10", ""},
        {u"1.2.3", ""},      {u"12-1", ""},
        {u"-", ""},          {u".", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.text));
        EXPECT_EQ(platform::com::WideToAnsi(jobs::KeyNumberText(c.text)), c.want);
    }
}

TEST(ReplicationInfo, WithoutARecordOrASessionEveryQuestionAnswersNo) {
    ReplicationInfo replication(nullptr);
    // This record does have a target, so a no for it does not come from a blank field.
    OriginRecord moving(CComVariant(u"SITE2"));
    EXPECT_FALSE(replication.IsReplicableHere(nullptr, 0));
    EXPECT_FALSE(replication.IsAtHomeHere(nullptr, 0));
    EXPECT_FALSE(replication.IsQueuedHere(nullptr, 0));
    EXPECT_FALSE(replication.IsQueuedHere(&moving, -1));
    EXPECT_FALSE(replication.IsAtHomeAtSite(nullptr, 0, u"SITE2"));
    // Here the answer without a record is 1, not 0, so callers must not take a nonzero state as a
    // sign that a record was read.
    EXPECT_EQ(replication.GetReplState(nullptr), 1);
    EXPECT_TRUE(replication.GetLocation().empty());
    // Filled beforehand to show that a failed call leaves the caller's text alone; the same holds
    // for the relay site below.
    std::u16string key = u"unchanged";
    EXPECT_EQ(replication.GetSiteQelkey(u"SITE2", key), E_FAIL);
    EXPECT_EQ(key, u"unchanged");
    std::u16string next = u"unchanged";
    EXPECT_EQ(replication.GetNextRelaySite(u"SITE1", u"SITE2", next), E_FAIL);
    EXPECT_EQ(next, u"unchanged");
    // The same 60 that a session without the setting gives.
    EXPECT_EQ(replication.GetFileTimeDifference(), 60);
}

} // namespace
