// Mail messages dropped from the mail program: each "FileContents" storage saved as a compound
// file "msg....msg" in the temporary directory and, when the mail program gave its text table,
// an ".env" companion beside it holding the message's sender, subject, date and note as
// NAME=value lines that the drop handler reads with the substitution language. A message whose
// companion cannot be written is left out as one not saved.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "dataobjects/drag_drop_texts.h"
#include "dataobjects/mail_companions.h"
#include "interfaces/session.h"
#include "platform/com/com_ptr.h"
#include "platform/com/data_object.h"
#include "platform/os/disk_files.h"
#include "platform/os/file_writer.h"
#include "platform/os/temp_files.h"
#include "script/subst_scan.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr LONG kMostMessages = 256;
constexpr int kMessageLogCode = 2171;
constexpr int kCompanionLogCode = 2172;

// The mail program's text table (CF_TEXT, item 0): up to its terminator or the block's end.
std::string MailText(IDataObject& data, bool& given) {
    given = false;
    const FORMATETC format{CF_TEXT, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data.GetData(&format, &medium)))
        return {};
    std::string text;
    if (medium.tymed == TYMED_HGLOBAL) {
        given = true;
        const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        const std::size_t size = GlobalSize(medium.hGlobal);
        if (bytes != nullptr)
            text.assign(bytes, strnlen(bytes, size));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return text;
}

// Saves the storage as a new message file in the directory: S_OK and its path, or the failure
// (logged with the system's error text; a file begun is removed).
HRESULT SaveMessage(IStorage& storage, const std::string& directory, std::string& path) {
    if (!platform::os::CreateUniqueFile(directory, "msg", ".msg", path)) {
        errplog(kMessageLogCode, "Dropped message not saved in %s: %s", directory.c_str(),
                std::strerror(errno));
        return STG_E_WRITEFAULT;
    }
    CComPtr<IStorage> file;
    HRESULT hr = StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                  0, &file);
    if (SUCCEEDED(hr))
        hr = storage.CopyTo(file);
    if (SUCCEEDED(hr))
        hr = file->Commit(0);
    if (FAILED(hr)) {
        const int error = errno;
        errplog(kMessageLogCode, "Dropped message not saved as %s: %s", path.c_str(),
                std::strerror(error));
        platform::os::UnlinkFile(path.c_str());
    }
    return hr;
}

// The companion's line of the name and the value, escaped to stay one line that runs nothing.
std::string CompanionLine(const char* name, const std::string& value) {
    std::string escaped = subst_escape_markers(value);
    CVantrelFolder::EscapeLineBreaks(escaped);
    return std::string(name) + "=" + escaped + "\r\n";
}

// Writes the companion file as every file is replaced: whole or not at all, a link of its name
// replaced and not followed. 0 or the errno of the failure.
int WriteCompanion(const std::string& path, const dataobjects::MailCompanion& values) {
    const std::string text =
        CompanionLine("MSG_From", values.from) + CompanionLine("MSG_Subject", values.subject) +
        CompanionLine("MSG_Date", values.date) + CompanionLine("MSG_Note", values.note);
    platform::os::ReplacingFile file;
    if (const int error = file.Open(path.c_str(), 0600, platform::os::Link::Replace))
        return error;
    if (const int error = file.Write(text))
        return error;
    return file.Commit();
}

} // namespace

void CVantrelFolder::EscapeLineBreaks(std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            escaped += "@(\\n)";
        else
            escaped += c;
    }
    text.swap(escaped);
}

std::string CVantrelFolder::SaveDroppedMessages(IDataObject* data, HRESULT& result) {
    result = S_OK;
    if (data == nullptr)
        return {};
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormat("FileContents"));
    const std::string directory = platform::os::TempDirectory();
    bool textGiven = false;
    const std::string text = MailText(*data, textGiven);

    // The saved messages' paths by the index of their item; empty for one not saved.
    std::vector<std::string> saved;
    for (LONG index = 0; contents != 0 && index < kMostMessages; ++index) {
        const FORMATETC format{contents, DVASPECT_CONTENT, index, TYMED_ISTORAGE};
        STGMEDIUM medium{};
        if (FAILED(data->GetData(&format, &medium)))
            break;
        if (medium.tymed != TYMED_ISTORAGE) {
            ReleaseStgMedium(&medium);
            break;
        }
        std::string path;
        if (const HRESULT hr = SaveMessage(*medium.pstg, directory, path); FAILED(hr)) {
            path.clear();
            if (SUCCEEDED(result))
                result = hr;
        }
        ReleaseStgMedium(&medium);
        saved.push_back(path);
    }

    if (textGiven) {
        // The values follow the dropped messages in order, also past one that was not saved.
        const std::vector<dataobjects::MailCompanion> companions =
            dataobjects::ReadMailCompanions(text, static_cast<int>(saved.size()));
        for (std::size_t i = 0; i < companions.size(); ++i) {
            if (saved[i].empty())
                continue;
            const std::string companion = saved[i].substr(0, saved[i].size() - 4) + ".env";
            if (const int error = WriteCompanion(companion, companions[i])) {
                errplog(kCompanionLogCode, "%s: %s", companion.c_str(), std::strerror(error));
                if (m_session != nullptr)
                    m_session->ErrorMessageF("Can not write environment file!");
                // A message without its values is not handed on: the handler would take it for
                // one without sender, subject or date. It fails the drop as an unsaved one does.
                errplog(kMessageLogCode,
                        "Dropped message not saved as %s: its companion could not be written: %s",
                        saved[i].c_str(), std::strerror(error));
                platform::os::UnlinkFile(saved[i].c_str());
                saved[i].clear();
                if (SUCCEEDED(result))
                    result = STG_E_WRITEFAULT;
            }
        }
    }
    std::vector<std::string> listed;
    for (const std::string& path : saved) {
        if (!path.empty())
            listed.push_back(path);
    }
    return dataobjects::QuotedPathList(listed);
}
