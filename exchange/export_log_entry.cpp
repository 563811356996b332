// The entries of the export log.
#include "exchange/export_log_entry.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/heap_text.h"
#include "base/vtl_log.h"
#include "interfaces/session.h"

namespace exchange {

namespace {

constexpr const char* kNextLine = "\n\t\t";

} // namespace

std::string ExportLogText(const ExportLogValues& values, const std::string& elementsWord,
                          const std::string& filesWord) {
    std::string text;
    if (!values.headline0.empty() || !values.headline2.empty()) {
        if (!values.headline0.empty())
            text += values.headline0 + " ";
        text += values.headline2 + kNextLine;
    }
    if (!values.date.empty() || !values.user.empty() || !values.userName.empty()) {
        if (!values.date.empty())
            text += values.date + " ";
        if (!values.user.empty())
            text += values.user + " ";
        if (!values.userName.empty())
            text += " (" + values.userName + ") ";
        text += kNextLine;
    }
    if (!values.info.empty())
        text += values.info + kNextLine;
    if (!values.infoText.empty())
        text += values.infoText + kNextLine;
    if (!values.elementCount.empty())
        text += values.elementCount + " " + elementsWord + kNextLine;
    if (!values.filesCount.empty())
        text += values.filesCount + " " + filesWord + kNextLine;
    return text;
}

int AppendExportLog(ISession& session, const ExportLogValues& values) {
    char* expanded = session.SubstituteEnv("$(EXPORTLOGPATH:|+-$DATPATH)log$(_DS)export.log");
    std::string path = expanded != nullptr ? expanded : "";
    str_free(&expanded);
    if (path.empty())
        path = "export.log";
    // The environment's separator is "\"; the file system's is "/".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // A folder that cannot be made fails the log's write below, which answers for it.
    (void)f_mkpath(path.c_str());
    const std::string text = ExportLogText(values, session.GetUtexText("#TxEXP1022 Elements"),
                                           session.GetUtexText("#TxEXP1023 Files"));
    CVTLLog log(path.c_str());
    const int written = log.Log("%s", text.c_str());
    if (written != 0)
        errplog(7200, "The export log %s cannot be written (%d)", path.c_str(), written);
    return written;
}

} // namespace exchange
