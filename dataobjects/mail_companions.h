#pragma once
// The header values of dropped mail messages, read from the plain-text table that the mail
// program offers with them, and the escapes that keep a value from running functions. The table's
// layout is told by its count of TAB characters against the number of messages; each message reads
// on where the one before stopped. Pure functions, any thread.

#include <string>
#include <vector>

namespace dataobjects {

struct MailCompanion {
    std::string from;
    std::string subject;
    std::string date;
    std::string note;
};

// The values of each of count messages (count > 0), or none when the text fits no layout:
// no TAB (the notes, one per blank line), one TAB more than messages (the subjects between
// TABs), two or three TAB-separated columns per line after a header line (subject and date;
// sender, subject and date). Positions outside the text give empty values.
std::vector<MailCompanion> ReadMailCompanions(const std::string& text, int count);

} // namespace dataobjects
