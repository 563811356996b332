#pragma once
// Test support of the dialect tests: checks that every SQL dialect of the connection entries must
// pass, each with the dialect's own texts and cases. Failures are reported through GoogleTest.

#include "database/connection_base.h"

#include <span>
#include <string>

namespace dbtest {

inline std::string Text(const CComBSTR& text) {
    return text.ToAnsi();
}

struct TextCase {
    const char* text;
    const char* want;
};

struct LineBreakCase {
    const char* text;
    const char* want;
    int result;
};

struct NativeErrorCase {
    int native;
    int code; // -1: unknown to the dialect
};

// The dialect's constant texts and the results of its small builders.
struct DialectTexts {
    const char* nullFunction;
    const char* lengthFunction;
    const char* today;     // the date condition of today
    const char* yesterday; // and of yesterday
    const char* hinted;    // "SELECT A FROM T" with the query hint
    const char* bitAnd;    // the bit-and expression of RIGHTS, 4 and "= 4"
    const char* bulkImportScript;
    const char* connectString; // a connect string the bulk import hands on
};

// The rights conditions of bits 0, 7 and 30, and the rights condition (bit 7) appended in place.
void ExpectRightsConditions(CConnectionBase& entry, const char* bit0, const char* bit7,
                            const char* bit30);
// Each text made a like condition in place.
void ExpectLikeConditions(CConnectionBase& entry, std::span<const TextCase> cases);
// Each text's line-break markers converted in place, with the result.
void ExpectLineBreakConversions(CConnectionBase& entry, std::span<const LineBreakCase> cases);
// The texts of the entry, one text per process for all entries of the dialect (other is a
// second entry of it).
void ExpectDialectTexts(CConnectionBase& entry, CConnectionBase& other, const DialectTexts& want);
// Each native number mapped; an unknown one gets its own line in dw_error.err, a known one none.
void ExpectNativeErrorMapping(CConnectionBase& entry, std::span<const NativeErrorCase> cases);

} // namespace dbtest
