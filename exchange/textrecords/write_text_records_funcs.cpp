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
#include "platform/os/disk_files.h"
#include "script/vtl_db_wd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using textrecords::FileTarget;
using textrecords::TextFormat;
using textrecords::WriterKind;

constexpr int kNameBufferSize = 256;
constexpr int kRefused = -1;
constexpr int kNameTooLong = -2;
constexpr int kNotCreated = 2;

// Closes the file when it goes.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void Put(FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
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
    const File file(platform::os::OpenFile(path, "wb"));
    if (file == nullptr) {
        const int error = errno;
        errplog(3170, "%s : %s", path, std::strerror(error));
        return error;
    }
    const CComPtr<IVantrelSelection> source = textrecords::GetRecordsToWrite(context, mode);
    ForEachRecord(context, source, [&](ITextRecordFields& fields) {
        Put(file.get(), textrecords::SdfLine(fields));
    });
    return 0;
}

// The STD file of the folder: 0 or the runtime's error number (logged 3170).
int WriteSTDFile(VTL_DB_WD& context, const char* path) {
    const File file(platform::os::OpenFile(path, "wb"));
    if (file == nullptr) {
        const int error = errno;
        errplog(3170, "%s : %s", path, std::strerror(error));
        return error;
    }
    ContextFields fields(context);
    Put(file.get(), textrecords::StdLines(fields));
    return 0;
}

// The CDF or tab file: 0, or 2 when it cannot be opened (logged 3190).
int WriteDelimitedFile(VTL_DB_WD& context, const char* path,
                       const textrecords::WriteOptions& options) {
    ContextFields folderFields(context);
    const std::vector<int> list = textrecords::ParseFieldList(folderFields, options.fieldList);
    const File file(
        platform::os::OpenFile(path, options.target == FileTarget::Append ? "ab" : "wb"));
    if (file == nullptr) {
        errplog(3190, "%s : open error", path);
        return kNotCreated;
    }
    const bool cdf = options.format == TextFormat::Cdf;
    const CComPtr<IVantrelSelection> source =
        textrecords::GetRecordsToWrite(context, options.source);
    ForEachRecord(context, source, [&](ITextRecordFields& fields) {
        Put(file.get(),
            textrecords::DelimitedLine(fields, list, cdf ? ',' : '\t', cdf ? '\'' : '\0'));
    });
    return 0;
}

// Writes ";;" and closes the file: 0, or -1 without a file.
int CloseRecInfoFile(File& file) {
    if (file == nullptr)
        return -1;
    Put(file.get(), std::string(";;") + textrecords::kLineEnd);
    file.reset();
    return 0;
}

// The RecInfo file: 0, or 2 when it cannot be opened (logged 3190).
int WriteRecInfoFile(VTL_DB_WD& context, const char* path, textrecords::RecordSource mode) {
    File file(platform::os::OpenFile(path, "wb"));
    if (file == nullptr) {
        errplog(3190, "%s", path);
        return kNotCreated;
    }
    const CComPtr<IVantrelSelection> source = textrecords::GetRecordsToWrite(context, mode);
    ForEachRecord(context, source, [&](ITextRecordFields& fields) {
        std::string lines;
        textrecords::WriteRecInfoRecord(lines, fields);
        Put(file.get(), lines);
    });
    return CloseRecInfoFile(file);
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
    char* substituted = wd->substitute(argument != nullptr ? argument : "");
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
