#include "dialect_checks.h"

#include "database/import_command.h"
#include "session_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

void ExpectRightsConditions(CConnectionBase& entry, const char* bit0, const char* bit7,
                            const char* bit30) {
    EXPECT_EQ(Text(entry.GetRightsBitCondition(0)), bit0);
    EXPECT_EQ(Text(entry.GetRightsBitCondition(7)), bit7);
    EXPECT_EQ(Text(entry.GetRightsBitCondition(30)), bit30)
        << "the numbers are printed as signed 32-bit integers";

    CComBSTR text(u"SELECT * FROM RIGHTS e WHERE ");
    CComBSTR& same = entry.GetRightsCondition(text);
    EXPECT_EQ(std::addressof(same), std::addressof(text));
    EXPECT_EQ(Text(text), std::string("SELECT * FROM RIGHTS e WHERE ") + bit7);
}

void ExpectLikeConditions(CConnectionBase& entry, std::span<const TextCase> cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        CComBSTR text(std::string_view(c.text));
        CComBSTR& same = entry.GetLikeCondition(text);
        EXPECT_EQ(std::addressof(same), std::addressof(text));
        EXPECT_EQ(Text(text), c.want);
    }
}

void ExpectLineBreakConversions(CConnectionBase& entry, std::span<const LineBreakCase> cases) {
    for (const LineBreakCase& c : cases) {
        SCOPED_TRACE(c.text);
        CComBSTR text(std::string_view(c.text));
        EXPECT_EQ(entry.ConvertLineBreaks(text), c.result);
        EXPECT_EQ(Text(text), c.want);
    }
}

void ExpectDialectTexts(CConnectionBase& entry, CConnectionBase& other, const DialectTexts& want) {
    EXPECT_EQ(Text(entry.GetNullFunction()), want.nullFunction);
    EXPECT_EQ(Text(entry.GetLengthFunction()), want.lengthFunction);
    EXPECT_EQ(Text(entry.GetDateCondition(true)), want.today);
    EXPECT_EQ(Text(entry.GetDateCondition(false)), want.yesterday);
    EXPECT_EQ(std::addressof(entry.GetNullFunction()), std::addressof(other.GetNullFunction()))
        << "one text per process";

    CComBSTR statement(u"SELECT A FROM T");
    entry.AppendQueryHint(statement);
    EXPECT_EQ(Text(statement), want.hinted);

    EXPECT_EQ(entry.GetBitAndExpression("RIGHTS", "4", "= 4"), want.bitAnd);

    CImportCommand command;
    EXPECT_EQ(entry.GetBulkImportScript(command), 0);
    EXPECT_EQ(command.GetScript(), want.bulkImportScript);
    EXPECT_EQ(command.GetConnectString(), "");
    entry.SetConnectString(CComBSTR(std::string_view(want.connectString)));
    entry.GetBulkImportScript(command);
    EXPECT_EQ(command.GetConnectString(), want.connectString);
}

void ExpectNativeErrorMapping(CConnectionBase& entry, std::span<const NativeErrorCase> cases) {
    int unknown = 0;
    for (const NativeErrorCase& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(entry.MapNativeError(c.native), c.code);
        if (c.code == -1) {
            ++unknown;
            EXPECT_NE(testsupport::ReadFile("dw_error.err")
                          .find("(02127)Unspecified Error; Native-Code=" +
                                std::to_string(c.native) + "\n"),
                      std::string::npos);
        }
        EXPECT_EQ(LinesWithCode("dw_error.err", 2127), unknown)
            << "a log line only for unknown numbers";
    }
}

} // namespace dbtest
