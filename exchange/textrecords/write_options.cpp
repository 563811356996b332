// Reading the writers' arguments: file name, options and field list.
#include "exchange/textrecords/write_options.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "script/qel_token.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

namespace textrecords {

namespace {

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* SkipWhite(const char* p) {
    while (*p != '\0' && IsWhite(*p))
        ++p;
    return p;
}

const char* SkipWord(const char* p) {
    while (*p != '\0' && !IsWhite(*p))
        ++p;
    return p;
}

// Whether the word at p is the keyword (any case) with a blank or the end behind it.
bool IsWord(const char* p, const char* keyword) {
    const std::size_t length = std::strlen(keyword);
    return strncasecmp(p, keyword, length) == 0 && (p[length] == '\0' || IsWhite(p[length]));
}

// Reads the options at p into the result; returns where they end.
const char* ScanOptions(const char* p, WriterKind kind, WriteOptions& options) {
    for (p = SkipWhite(p); *p == '-'; p = SkipWhite(SkipWord(p))) {
        const bool sdf = kind == WriterKind::Sdf;
        if (IsWord(p, "-all")) {
            if (kind != WriterKind::Std)
                options.source = RecordSource::All;
        } else if (IsWord(p, "-one")) {
            if (kind != WriterKind::Std)
                options.source = RecordSource::One;
        } else if (IsWord(p, "-a")) {
            options.target = sdf ? FileTarget::Append : FileTarget::Ask;
        } else if (IsWord(p, "-o")) {
            options.target = FileTarget::Overwrite;
        } else if (IsWord(p, "-cdf")) {
            if (sdf)
                options.format = TextFormat::Cdf;
        } else if (IsWord(p, "-sdf")) {
            if (sdf)
                options.format = TextFormat::Sdf;
        } else if (IsWord(p, "-tab")) {
            if (sdf)
                options.format = TextFormat::Tab;
        } else {
            errplog(3180, "unknown opt. argument at %s", p);
        }
    }
    return p;
}

} // namespace

WriteOptions ParseWriteOptions(const std::string& argument, WriterKind kind) {
    WriteOptions options;
    options.format = kind == WriterKind::Sdf   ? TextFormat::Sdf
                     : kind == WriterKind::Std ? TextFormat::Std
                                               : TextFormat::RecInfo;
    std::vector<char> text(argument.begin(), argument.end());
    text.push_back('\0');
    char* cursor = skipspace(text.data());
    const char* word = getnextarg(&cursor);
    if (word != nullptr) {
        const std::string name = word;
        const std::size_t first = name.find_first_not_of(' ');
        const std::size_t last = name.find_last_not_of(' ');
        options.fileName = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    }
    if (cursor == nullptr)
        return options;
    const char* p = ScanOptions(cursor, kind, options);
    if (kind == WriterKind::Sdf) {
        if (IsWord(p, "cdf") || IsWord(p, "sdf")) {
            options.format = (p[0] == 'c' || p[0] == 'C') ? TextFormat::Cdf : TextFormat::Sdf;
            p = ScanOptions(SkipWord(p), kind, options);
        }
    }
    options.fieldList = p;
    return options;
}

int CountFieldListSeparators(const std::string& text) {
    int count = 0;
    for (const char c : text)
        count += c == ',' || c == ';' || c == ' ';
    return count;
}

std::vector<int> ParseFieldList(ITextRecordFields& fields, const std::string& text) {
    std::vector<int> numbers;
    const int most = 1 + CountFieldListSeparators(text);
    int taken = 0;
    QEL_TOKEN token(text.c_str(), static_cast<unsigned>(text.size()), 0);
    for (; token.length() > 0 && taken < most; token.next()) {
        const unsigned char first = static_cast<unsigned char>(*token.current());
        if (!std::isalnum(first) && first != '_')
            continue;
        ++taken;
        std::string name(token.current(), std::min(token.length(), 64u));
        const std::size_t start = name.find_first_not_of(' ');
        name = start == std::string::npos
                   ? ""
                   : name.substr(start, name.find_last_not_of(' ') + 1 - start);
        base::ansi_upper(name);
        const int number = fields.FieldNo(name.c_str());
        if (number >= 0)
            numbers.push_back(number);
    }
    if (numbers.empty()) {
        const int count = fields.FieldCount();
        for (int n = 0; n < count; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

} // namespace textrecords
