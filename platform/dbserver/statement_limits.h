#pragma once
// The limits a database server sets on the text of a statement: number literals beyond an 8-byte
// float or the server's numbers, names longer than the server takes, text literals longer than it
// takes, IN lists of more values than it takes, an INSERT naming a column twice. A translator
// asks once per statement text, before it translates (its translations are cached, so a text run
// again is not checked again); the personality answers a breach with its server's error. Pure
// functions; any thread.

#include "platform/dbserver/statement_items.h"

#include <cstddef>
#include <string_view>

namespace platform::dbserver {

// The limits of one server; 0 is no limit.
struct StatementLimits {
    size_t name_length;  // the most characters of a name (a quoted name without its quotes)
    size_t list_values;  // the most values of an IN list
    size_t text_length;  // the most characters of a text literal
    int number_power;    // a number literal must stay below 10 to this power (0: an 8-byte float)
    bool quoted_case;    // a "quoted" name keeps its case: "a" and A are two names
    bool float_exponent; // a number literal with an exponent is a float, not an exact number
};

enum class LimitBreach {
    None,
    FloatOverflow, // a number literal that no 8-byte float holds (SQLite reads it as infinity)
    InexactNumber, // an exact number literal with digits that an 8-byte float or integer loses
    LongName,      // a name longer than name_length
    LongList,      // an IN list of more than list_values values
    LongText,      // a text literal of more than text_length characters
    TwiceNamed,    // a column named a second time in the column list of an INSERT
};

struct StatementBreach {
    LimitBreach what = LimitBreach::None;
    size_t item = kNoItem; // the literal, the name (its second naming), or the "(" of the list
};

// The first breach of the limits in the text's items, in the order of the text.
StatementBreach FirstBreach(const StatementItems& items, const StatementLimits& limits);

// True when the number literal (digits, a point, an exponent) is too large for an 8-byte float;
// one too small for it is read as 0 and passes, as the servers take it.
bool OverflowsFloat(std::string_view number);

// True when the number literal is an exact number (a decimal; with an exponent too unless
// float_exponent) with a point or an exponent and more than 17 significant digits, which no
// 8-byte float keeps. A whole number is not: beyond an 8-byte integer it is read as a float.
bool LosesDigits(std::string_view number, bool float_exponent);

} // namespace platform::dbserver
