/*
 * Runs one table of indices through the text lookup and the integer lookup, which pins that an
 * index with a text yields 0 as its integer.
 */
#include "script/system_parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemParameters, TextsAndIntegersByIndex) {
    struct Case {
        int index;
        const char* text; // null: no text entry
        int integer;
    };
    const Case kCases[] = {
        {-1, nullptr, 0},
        {0, "", 0},
        {4, "", 0},
        {kSysParNameCase, nullptr, 2},
        {8, nullptr, 1},
        {11, "15;01;15;01;00;07;-1;-1;14;01", 0},
        {13, "00;04;04;00;00;07;-1;-1;-1;-1; ", 0},
        {16, "00;07;00;07;07;00;-1;-1;-1;-1", 0},
        {22, "", 0},
        {23, nullptr, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.index);
        const char* text = getsyspar(c.index);
        // Null and empty are different answers: 23 gives null, 22 an empty text. No std::string is
        // built from null.
        EXPECT_EQ(text == nullptr, c.text == nullptr);
        if (text != nullptr && c.text != nullptr) {
            EXPECT_EQ(std::string(text), c.text);
        }
        EXPECT_EQ(getsysparint(c.index), c.integer);
    }
}

} // namespace
