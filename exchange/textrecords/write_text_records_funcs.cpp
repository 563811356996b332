// The text record writers: the file chosen, the record source taken, the records written.
#include "exchange/textrecords/write_text_records_funcs.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "exchange/textrecords/context_fields.h"
#include "exchange/textrecords/record_source.h"
#include "exchange/textrecords/text_record_formats.h"
#include "exchange/textrecords/text_record_lines.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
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

// Calls the writer with a copy of the context holding each record of the source in turn.
void ForEachRecord(VTL_DB_WD& context, IVantrelSelection* source,
                   const std::function<void(ITextRecordFields&)>& write) {
    LONG count = 0;
    if (source == nullptr || FAILED(source->get_Count(&count)))
        return;
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(source->GetRecordAt(position, &record)) || record == nullptr)
            continue;
        VTL_DB_WD copy(context);
        copy.setIRecordBuffer(record);
        ContextFields fields(copy);
        write(fields);
    }
}

// The SDF file, always rewritten: 0 or the runtime's error number (logged 3170).
int WriteSDFFile(VTL_DB_WD& context, const char* path, textrecords::RecordSource mode) {
    Output file;
    if (const int error = file.Open(path, false))
        return LogWriteError(3170, path, error);
    const CComPtr<IVantrelSelection> source = textrecords::GetRecordsToWrite(context, mode);
    ForEachRecord(context, source,
                  [&](ITextRecordFields& fields) { file.Put(textrecords::SdfLine(fields)); });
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

// The CDF or tab file: 0, or 2 when it cannot be opened (logged 3190 "open error") or written
// (logged 3190 with the reason).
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
    const CComPtr<IVantrelSelection> source =
        textrecords::GetRecordsToWrite(context, options.source);
    ForEachRecord(context, source, [&](ITextRecordFields& fields) {
        file.Put(textrecords::DelimitedLine(fields, list, cdf ? ',' : '\t', cdf ? '\'' : '\0'));
    });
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

// The RecInfo file: 0, or 2 when it cannot be opened (logged 3190 with the name) or written
// (logged 3190 with the reason).
int WriteRecInfoFile(VTL_DB_WD& context, const char* path, textrecords::RecordSource mode) {
    Output file;
    if (file.Open(path, false) != 0) {
        errplog(3190, "%s", path);
        return kNotCreated;
    }
    const CComPtr<IVantrelSelection> source = textrecords::GetRecordsToWrite(context, mode);
    ForEachRecord(context, source, [&](ITextRecordFields& fields) {
        std::string lines;
        textrecords::WriteRecInfoRecord(lines, fields);
        file.Put(lines);
    });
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
    char* substituted =
        heap_text_failure_as_none(wd->substitute(argument != nullptr ? argument : ""));
    const std::string line = substituted != nullptr ? substituted : "";
    str_free(&substituted);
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
