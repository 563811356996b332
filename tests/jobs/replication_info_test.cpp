// The replication state's question whether a record is being handed to another site.
#include "jobs/replication_info.h"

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
        if (!m_value || item.vt != VT_BSTR ||
            platform::com::BstrToAnsi(item.bstrVal) != "FILE_ORIG_TO")
            return E_FAIL;
        return VariantCopy(out, &*m_value);
    }

private:
    std::optional<CComVariant> m_value;
};

TEST(ReplicationInfo, ARecordIsHandedOnWhenItsTargetIsNotBlank) {
    CComVariant null;
    null.vt = VT_NULL;
    struct Case {
        const char* what;
        std::optional<CComVariant> value;
        bool want;
    };
    const Case kCases[] = {
        {"a site", CComVariant(u"SITE2"), true},
        {"a number", CComVariant(LONG(7)), true},
        {"empty", CComVariant(u""), false},
        {"blanks", CComVariant(u"  \t "), false},
        {"null", null, false},
        {"unreadable", std::nullopt, false},
    };
    const ReplicationInfo replication;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OriginRecord record(c.value);
        EXPECT_EQ(replication.HasFileOrigTo(&record), c.want);
    }
    EXPECT_FALSE(replication.HasFileOrigTo(nullptr));
}

} // namespace
