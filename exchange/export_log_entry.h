#pragma once
// The export log: the text of one entry for an export package and its appending to the log file
// named by the session's environment. The entry lists the product, the ini's export values, the
// description, what was exported and the counts. The session's calling thread.

#include <string>

struct ISession;

namespace exchange {

// The values of one entry; an empty value leaves out its piece.
struct ExportLogValues {
    std::string headline0; // the product
    std::string headline2; // its version
    std::string date;
    std::string user;
    std::string userName;
    std::string info;
    std::string infoText;
    std::string elementCount;
    std::string filesCount;
};

// The entry's text: each line but the first begun with two tabs after a line feed.
std::string ExportLogText(const ExportLogValues& values, const std::string& elementsWord,
                          const std::string& filesWord);

// Appends the entry to "$(EXPORTLOGPATH:|+-$DATPATH)log$(_DS)export.log" of the session's
// environment ("export.log" when that is empty; every "\" as "/"), making missing folders; the text
// is written as it stands. 0, or the log writer's failure (logged, 7200).
int AppendExportLog(ISession& session, const ExportLogValues& values);

} // namespace exchange
