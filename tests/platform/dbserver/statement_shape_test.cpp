#include "platform/dbserver/statement_shape.h"

#include <gtest/gtest.h>

namespace {

using platform::dbserver::LiftLiterals;
using platform::dbserver::SqlValue;

// The values of a shape written out: t'..' for a text, i.. for an integer, r.. for a real.
std::string Written(const std::vector<SqlValue>& values) {
    std::string out;
    for (const SqlValue& value : values) {
        if (!out.empty())
            out += ' ';
        switch (value.kind) {
        case SqlValue::Kind::Text:
            out += "t'" + value.bytes + "'";
            break;
        case SqlValue::Kind::Integer:
            out += "i" + std::to_string(value.integer);
            break;
        case SqlValue::Kind::Real:
            out += "r" + value.AsText();
            break;
        default:
            out += "?";
        }
    }
    return out;
}

TEST(StatementShapeTest, LiftsOnlyWhatABoundValueReadsExactlyAsItsLiteral) {
    struct Case {
        const char* sql;
        const char* shape;  // null: nothing is lifted
        const char* values; // as Written gives them
    };
    const Case kCases[] = {
        {"UPDATE DOCS SET NAME='it''s' WHERE NAME='a' AND QELKEY=1.00000",
         "UPDATE DOCS SET NAME=? WHERE NAME=? AND QELKEY=?", "t'it's' t'a' r1"},
        {"insert into DML_TEMP values ('x;',51,'UPDATE','DOCS','K=2');",
         "insert into DML_TEMP values (?,?,?,?,?);", "t'x;' i51 t'UPDATE' t'DOCS' t'K=2'"},
        {"DELETE FROM T WHERE A = -007 AND B = 1.", "DELETE FROM T WHERE A = -? AND B = ?",
         "i7 r1"},
        // Numbers SQLite reads otherwise than a bound integer or whole real stay literals.
        {"UPDATE T SET A = 1.5, B = 0x10, C = 1e3, D = 2",
         "UPDATE T SET A = 1.5, B = 0x10, C = 1e3, D = ?", "i2"},
        {"UPDATE T SET A = 1234567890123456789, B = 'x'",
         "UPDATE T SET A = 1234567890123456789, B = ?", "t'x'"},
        {"UPDATE T SET A = 1234567890123456.0, B = 'x'",
         "UPDATE T SET A = 1234567890123456.0, B = ?", "t'x'"},
        // Nothing to lift, or a statement whose literals may mean more than their values.
        {"UPDATE T SET A = B", nullptr, ""},
        {"SELECT 'a' FROM T", nullptr, ""},
        {"WITH x AS (SELECT 1) DELETE FROM T", nullptr, ""},
        {"INSERT INTO T SELECT A FROM U ORDER BY 1", nullptr, ""},
        {"INSERT INTO T SELECT A FROM U GROUP BY 1", nullptr, ""},
        {"UPDATE T SET A = CAST(B AS DECIMAL(18,5))", nullptr, ""},
        {"DELETE FROM T WHERE A = 1 RETURNING A", nullptr, ""},
        {"UPDATE T SET A = ? WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = :a WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = $a WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = @a WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = X'00' WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = N'x' WHERE B = 1", nullptr, ""},
        {"UPDATE T SET A = 1 -- 'note'", nullptr, ""},
        {"UPDATE T SET A = 1 /* 'note' */", nullptr, ""},
        {"UPDATE [T] SET A = 1", nullptr, ""},
        {"UPDATE `T` SET A = 1", nullptr, ""},
        {"UPDATE T SET A = 1abc", nullptr, ""},
        {"UPDATE T SET A = 1; DELETE FROM T", nullptr, ""},
        {"UPDATE T SET A = 'open", nullptr, ""},
        // A query: only its outermost WHERE's literals, and only when no other query follows.
        {"SELECT * FROM T WHERE QELKEY=1.00000 AND NAME='x'",
         "SELECT * FROM T WHERE QELKEY=? AND NAME=?", "r1 t'x'"},
        {"SELECT 'a', 2 FROM (SELECT 3 AS B) WHERE B = 3",
         "SELECT 'a', 2 FROM (SELECT 3 AS B) WHERE B = ?", "i3"},
        {"SELECT A, (SELECT 1 FROM U WHERE U.K = 2) FROM T", nullptr, ""},
        {"SELECT A FROM T WHERE K IN (SELECT 1)", nullptr, ""},
        {"SELECT A FROM T WHERE K = 1 UNION SELECT 2", nullptr, ""},
        {"SELECT A FROM T WHERE K = 1 ORDER BY 1", nullptr, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        const auto shape = LiftLiterals(c.sql);
        if (!c.shape) {
            EXPECT_FALSE(shape.has_value()) << shape->sql;
            continue;
        }
        ASSERT_TRUE(shape.has_value());
        EXPECT_EQ(shape->sql, c.shape);
        EXPECT_EQ(Written(shape->literals), c.values);
    }
}

} // namespace
