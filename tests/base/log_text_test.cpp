#include "base/log_text.h"

#include "base/error_log.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = base::FormatLogText(format, args);
    va_end(args);
    return text;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = base::FormatText(format, args);
    va_end(args);
    return text;
}

TEST(LogText, ValuesWithoutControlCharactersAreFormattedAsPrintfDoes) {
    const long long big = -1234567890123LL;
    const std::size_t size = 42;
    const char* none = nullptr;
    // Each pair formats one directive with both, so that the arguments stay typed.
    const std::pair<std::string, std::string> kCases[] = {
        {Log("%d|%5d|%-5d|%05d|%+d", -7, 42, 42, 42, 42),
         Printf("%d|%5d|%-5d|%05d|%+d", -7, 42, 42, 42, 42)},
        {Log("%ld %lld %zu %u %x %X %o %#x", 70000L, big, size, 4000000000U, 255U, 255U, 8U, 255U),
         Printf("%ld %lld %zu %u %x %X %o %#x", 70000L, big, size, 4000000000U, 255U, 255U, 8U,
                255U)},
        {Log("%8lX|%5.5d|%hd|%hhu", 0xABCDUL, 12, static_cast<short>(-3),
             static_cast<unsigned char>(200)),
         Printf("%8lX|%5.5d|%hd|%hhu", 0xABCDUL, 12, static_cast<short>(-3),
                static_cast<unsigned char>(200))},
        {Log("%f %.2f %e %g %10.3f", 1.5, 2.345, 1e10, 0.0001, 3.14159),
         Printf("%f %.2f %e %g %10.3f", 1.5, 2.345, 1e10, 0.0001, 3.14159)},
        {Log("%s|%10s|%-10s|%.3s|%-20.20s|%c|%%", "ab", "ab", "ab", "abcdef", "x", 'q'),
         Printf("%s|%10s|%-10s|%.3s|%-20.20s|%c|%%", "ab", "ab", "ab", "abcdef", "x", 'q')},
        {Log("%*d|%-*s|%.*s|%*.*s|%.*s", 6, 1, 4, "a", 2, "abc", 5, 1, "xyz", -1, "all"),
         Printf("%*d|%-*s|%.*s|%*.*s|%.*s", 6, 1, 4, "a", 2, "abc", 5, 1, "xyz", -1, "all")},
        {Log("%s and %d", none, 3), "(null) and 3"},
        {Log("no directive, a line break of the format\n"),
         "no directive, a line break of the format\n"},
    };
    for (const auto& [got, want] : kCases)
        EXPECT_EQ(got, want);
}

TEST(LogText, AValuesControlCharactersAreEscapedTheFormatsStay) {
    struct Case {
        std::string got;
        const char* want;
    };
    const Case kCases[] = {
        {Log("file %s: not found", "a\nFri Dec 18 01:00:00 2026 :(00001)forged"),
         "file a\\nFri Dec 18 01:00:00 2026 :(00001)forged: not found"},
        {Log("%s|%s|%s", "cr\r", "tab\t",
             "one\x01"
             "del\x7f"),
         "cr\\r|tab\t|one\\x01del\\x7F"},
        {Log("[%-8s]", "a\nb"), "[a\nb     ]"},
        {Log("%c%c", '\n', 'z'), "\nz"},
        {Log("Error:%d.\nMessage:%s.\n", 5, "x\ny"), "Error:5.\nMessage:x\ny.\n"},
        {Log("%s", "Umlaut \xC4 and euro \x80 stay"), "Umlaut \xC4 and euro \x80 stay"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want);
}

// Neither error log lets a value's line break begin a line that reads as an entry of its own;
// every entry of the log is one the system wrote.
TEST(LogText, NoValueForgesAnEntryInEitherLog) {
    const std::string forged = "Fri Dec 18 01:00:00 2026 :(00001)forged";
    errplog(4711, "cannot open %s", ("x\n" + forged + "\r\n").c_str());
    dw_errplog(4712, "Can't execute %s", ("SELECT 1\n" + forged).c_str());
    for (const char* file : {"errlog.err", "dw_error.err"}) {
        const std::string text = testsupport::ReadFile(file);
        for (const std::string& line : testsupport::Lines(text))
            EXPECT_NE(line.rfind(forged, 0), 0u) << file << ": " << line;
        EXPECT_NE(text.find("\\n" + forged), std::string::npos) << file << ":\n" << text;
    }
}

} // namespace
