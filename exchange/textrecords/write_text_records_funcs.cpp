// The text record writers: the file chosen, the record source taken, the records written.
#include "exchange/textrecords/write_text_records_funcs.h"

#include "base/error_log.h"
#include "exchange/textrecords/context_fields.h"
#include "exchange/textrecords/record_source.h"
#include "exchange/textrecords/text_record_formats.h"
#include "exchange/textrecords/text_record_lines.h"
#include "interfaces/read_result.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/substitution_result.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/os/file_writer.h"
#include "script/vtl_db_wd.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

using textrecords::FileTarget;
using textrecords::TextFormat;
using textrecords::WriterKind;

constexpr int kNameBufferSize = 256;
constexpr int kRefused = -1;
constexpr int kNameTooLong = -2;
constexpr int kNotCreated = 2;
// The SDF writer's answer when its records cannot be read: the input/output error of its source.
constexpr int kRecordsUnread = EIO;

// Where a writer's text goes. Replacing, a new file that takes the target's place only when it
// is whole; appending, the text gathered and added to the file's end in one piece at the close,
// whole or not at all. Either way a failure leaves the file as it was.
class Output {
public:
    // Replacing: starts the new file, 0 or the runtime's error number. Appending: 0.
    int Open(const char* path, bool append) {
        m_path = path;
        m_append = append;
        return append ? 0 : m_file.Open(path);
    }
    // A failed write is kept for the close, which answers it.
    void Put(const std::string& text) {
        if (!m_append) {
            (void)m_file.Write(text);
            return;
        }
        try {
            m_text += text;
        } catch (const std::bad_alloc&) {
            m_error = ENOMEM;
        }
    }
    // 0 when every text is in the file, else the runtime's error number (the file as it was).
    int Close() {
        if (m_error != 0)
            return m_error;
        return m_append ? platform::os::AppendFileContents(m_path.c_str(), m_text)
                        : m_file.Commit();
    }

private:
    std::string m_path;
    bool m_append = false;
    platform::os::ReplacingFile m_file;
    std::string m_text;
    int m_error = 0;
};

// Logs the failed write of the file with the system's reason (code 3170 or 3190); the error.
int LogWriteError(int code, const char* path, int error) {
    errplog(code, "%s : %s", path, std::strerror(error));
    return error;
}

// Calls the writer with a copy of the context holding each record in turn; false, with a line
// in the error log under the writer's code, when the records or one of them cannot be read: the
// caller then leaves its file as it was, as the records written would be some of them only.
[[nodiscard]] bool ForEachRecord(VTL_DB_WD& context,
                                 const ReadResult<CComPtr<IVantrelSelection>>& records, int code,
                                 const char* path,
                                 const std::function<void(ITextRecordFields&)>& write) {
    const CComPtr<IVantrelSelection> source = records.valueOr(nullptr);
    LONG count = 0;
    if (records.failed() || (source != nullptr && FAILED(source->get_Count(&count)))) {
        errplog(code, "%s : the records to write cannot be read", path);
        return false;
    }
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(source->GetRecordAt(position, &record)) || record == nullptr) {
            errplog(code, "%s : the record at %ld cannot be read", path,
                    static_cast<long>(position));
            return false;
        }
        VTL_DB_WD copy(context);
        copy.setIRecordBuffer(record);
        ContextFields fields(copy);
        write(fields);
    }
    return true;
}

// The SDF file, always rewritten: 0 or the runtime's error number (logged 3170), EIO when the
// records cannot be read (the file as it was).
int WriteSDFFile(VTL_DB_WD& context, const char* path, textrecords::RecordSource mode) {
    Output file;
    if (const int error = file.Open(path, false))
        return LogWriteError(3170, path, error);
    if (!ForEachRecord(context, textrecords::GetRecordsToWrite(context, mode), 3170, path,
                       [&](ITextRecordFields& fields) { file.Put(textrecords::SdfLine(fields)); }))
        return kRecordsUnread;
    if (const int error = file.Close())
        return LogWriteError(3170, path, error);
    return 0;
}

// The STD file of the folder: 0 or the runtime's error number (logged 3170).
int WriteSTDFile(VTL_DB_WD& context, const char* path) {
    Output file;
    if (const int error = file.Open(path, false))
        return LogWriteError(3170, path, error);
    ContextFields fields(context);
    file.Put(textrecords::StdLines(fields));
    if (const int error = file.Close())
        return LogWriteError(3170, path, error);
    return 0;
}

// The CDF or tab file: 0, or 2 when it cannot be opened (logged 3190 "open error"), written
// (logged 3190 with the reason) or its records cannot be read (the file as it was).
int WriteDelimitedFile(VTL_DB_WD& context, const char* path,
                       const textrecords::WriteOptions& options) {
    ContextFields folderFields(context);
    const std::vector<int> list = textrecords::ParseFieldList(folderFields, options.fieldList);
    Output file;
    if (file.Open(path, options.target == FileTarget::Append) != 0) {
        errplog(3190, "%s : open error", path);
        return kNotCreated;
    }
    const bool cdf = options.format == TextFormat::Cdf;
    if (!ForEachRecord(context, textrecords::GetRecordsToWrite(context, options.source), 3190, path,
                       [&](ITextRecordFields& fields) {
                           file.Put(textrecords::DelimitedLine(fields, list, cdf ? ',' : '\t',
                                                               cdf ? '\'' : '\0'));
                       }))
        return kNotCreated;
    if (const int error = file.Close()) {
        LogWriteError(3190, path, error);
        return kNotCreated;
    }
    return 0;
}

// Writes ";;" and closes the file: 0 or the runtime's error number.
int CloseRecInfoFile(Output& file) {
    file.Put(std::string(";;") + textrecords::kLineEnd);
    return file.Close();
}

// The RecInfo file: 0, or 2 when it cannot be opened (logged 3190 with the name), written
// (logged 3190 with the reason) or its records cannot be read (the file as it was).
int WriteRecInfoFile(VTL_DB_WD& context, const char* path, textrecords::RecordSource mode) {
    Output file;
    if (file.Open(path, false) != 0) {
        errplog(3190, "%s", path);
        return kNotCreated;
    }
    if (!ForEachRecord(context, textrecords::GetRecordsToWrite(context, mode), 3190, path,
                       [&](ITextRecordFields& fields) {
                           std::string lines;
                           textrecords::WriteRecInfoRecord(lines, fields);
                           file.Put(lines);
                       }))
        return kNotCreated;
    if (const int error = CloseRecInfoFile(file)) {
        LogWriteError(3190, path, error);
        return kNotCreated;
    }
    return 0;
}

} // namespace

int WriteTextRecords(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                     WriterKind kind) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return kRefused;
    if (ISession* session = function.GetUser())
        wd->setCU(session);
    if (wd->getIFolder() == nullptr)
        return kRefused;
    // An argument whose values cannot be read (logged) names no file and no options to go by.
    const SubstitutionResult substituted = wd->substitute(argument != nullptr ? argument : "");
    if (substituted.failed())
        return kRefused;
    const std::string line = substituted.textOr(std::nullopt).value_or("");
    const textrecords::WriteOptions options = textrecords::ParseWriteOptions(line, kind);
    if (options.fileName.size() >= static_cast<std::size_t>(kNameBufferSize))
        return kNameTooLong;

    char name[kNameBufferSize];
    std::memcpy(name, options.fileName.c_str(), options.fileName.size() + 1);
    const bool delimited = options.format == TextFormat::Sdf || options.format == TextFormat::Cdf ||
                           options.format == TextFormat::Tab;
    const bool given = (delimited && options.target == FileTarget::Append) ||
                       (!options.fileName.empty() && options.target == FileTarget::Overwrite);
    if (!given) {
        ISession* session = wd->getCU();
        if (session == nullptr)
            return kRefused;
        if (const int answer = session->GetNewFileName(name, kNameBufferSize, nullptr); answer != 0)
            return answer;
    }
    switch (options.format) {
    case TextFormat::Sdf:
        return WriteSDFFile(*wd, name, options.source);
    case TextFormat::Std:
        return WriteSTDFile(*wd, name);
    case TextFormat::RecInfo:
        return WriteRecInfoFile(*wd, name, options.source);
    default:
        return WriteDelimitedFile(*wd, name, options);
    }
}

int CWriteSDF_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return WriteTextRecords(*this, context, argument, WriterKind::Sdf);
}

int CWriteSTD_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    if (argument != nullptr && std::strncmp(argument, "__MSK_DB__", 10) == 0) {
        if (ISession* session = GetUser())
            session->InfoMessageF("not supported ___WriteSTD(__MSK_DB__)");
        return kRefused;
    }
    return WriteTextRecords(*this, context, argument, WriterKind::Std);
}

int CWriteRecInfo_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return WriteTextRecords(*this, context, argument, WriterKind::RecInfo);
}
