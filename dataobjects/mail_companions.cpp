#include "dataobjects/mail_companions.h"

#include <algorithm>
#include <cstddef>

namespace dataobjects {

namespace {

constexpr char kTab = '\t';

// The text up to its next TAB, the text going on after it; none (the text unchanged) without a
// further TAB. found tells which.
std::string TakeColumn(std::string& text, bool& found) {
    const std::size_t tab = text.find(kTab);
    found = tab != std::string::npos;
    if (!found)
        return {};
    std::string value = text.substr(0, tab);
    text.erase(0, tab + 1);
    return value;
}

// Drops the first n characters (all when fewer are left).
void Skip(std::string& text, std::size_t n) {
    text.erase(0, std::min(n, text.size()));
}

// Drops everything up to and including the first CR LF; nothing without one.
void DropFirstLine(std::string& text) {
    const std::size_t end = text.find("\r\n");
    if (end != std::string::npos)
        text.erase(0, end + 2);
}

// No TAB: the note up to the first blank line.
MailCompanion NoteRule(std::string& text) {
    MailCompanion values;
    const std::size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) {
        values.note = text;
    } else {
        values.note = text.substr(0, end);
        text.erase(0, end + 4);
    }
    return values;
}

// One TAB more than messages: the subject from three characters after the first TAB up to the
// next TAB (or the text's last character); the text goes on at that TAB.
MailCompanion SubjectRule(std::string& text) {
    MailCompanion values;
    const long long length = static_cast<long long>(text.size());
    const std::size_t first = text.find(kTab);
    long long p1 = first == std::string::npos ? -1 : static_cast<long long>(first) + 3;
    const std::size_t next =
        p1 >= 0 && p1 <= length ? text.find(kTab, static_cast<std::size_t>(p1)) : std::string::npos;
    long long p2 = 0;
    if (next == std::string::npos) {
        p1 = 0;
        p2 = length - 1;
    } else {
        p2 = static_cast<long long>(next);
    }
    // Only a span inside the text gives a subject.
    if (p2 >= p1 && p1 >= 0 && p2 <= length)
        values.subject =
            text.substr(static_cast<std::size_t>(p1), static_cast<std::size_t>(p2 - p1));
    if (p2 >= 0 && p2 <= length)
        text.erase(0, static_cast<std::size_t>(p2));
    return values;
}

// TAB-separated columns after a header line: subject and date, or sender, subject and date,
// each line ending in one more (empty) column and CR LF.
MailCompanion ColumnRule(std::string& text, bool first, bool withSender) {
    MailCompanion values;
    if (first)
        DropFirstLine(text);
    bool found = false;
    if (withSender)
        values.from = TakeColumn(text, found);
    values.subject = TakeColumn(text, found);
    values.date = TakeColumn(text, found);
    if (found)
        Skip(text, 2);
    return values;
}

} // namespace

std::vector<MailCompanion> ReadMailCompanions(const std::string& text, int count) {
    std::vector<MailCompanion> companions;
    if (count <= 0)
        return companions;
    const long long tabs = std::count(text.begin(), text.end(), kTab);
    enum class Rule { Note, Subject, SubjectDate, SenderSubjectDate } rule;
    if (tabs == 0)
        rule = Rule::Note;
    else if (tabs - count == 1)
        rule = Rule::Subject;
    else if ((tabs - 2) / count == 2)
        rule = Rule::SubjectDate;
    else if ((tabs - 3) / count == 3)
        rule = Rule::SenderSubjectDate;
    else
        return companions;
    std::string rest = text;
    companions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        switch (rule) {
        case Rule::Note:
            companions.push_back(NoteRule(rest));
            break;
        case Rule::Subject:
            companions.push_back(SubjectRule(rest));
            break;
        case Rule::SubjectDate:
            companions.push_back(ColumnRule(rest, i == 0, false));
            break;
        case Rule::SenderSubjectDate:
            companions.push_back(ColumnRule(rest, i == 0, true));
            break;
        }
    }
    return companions;
}

} // namespace dataobjects
