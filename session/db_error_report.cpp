// The session's reports of database errors, switched by the session variable _DB_ERR_OUTPUT_.
// Texts from the database are always written as data, never used as format strings.
#include "session/vantrel_user.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/thread_failures.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/error_records.h"
#include "platform/os/debug_output.h"

#include <cstdio>

namespace {

constexpr int kOutputLog = 1;
constexpr int kOutputUser = 2;
constexpr int kOutputDebugger = 4;
// The locale in which the error records' texts are read: the system's default.
constexpr LCID kSystemDefaultLocale = 0x0800;

// The head of the message the user sees; its id carries the built-in text.
constexpr const char* kDatabaseErrorHead = "MSG1600 Ein Datenbankfehler ist aufgetreten !";

unsigned long ErrorCode(HRESULT hr) {
    return static_cast<unsigned long>(static_cast<ULONG>(hr));
}

std::string Lower(std::string text) {
    base::ansi_lower(text);
    return text;
}

std::string TakeText(BSTR text) {
    std::string ansi = platform::com::BstrToAnsi(text);
    SysFreeString(text);
    return ansi;
}

} // namespace

HRESULT CVANTRELUser::ReportComError(const _com_error& error, int code, CConnectionBase*) {
    return ReportComError(error, code);
}

HRESULT CVANTRELUser::ReportComError(const _com_error& error, int code) {
    base::CountThreadFailure();
    try {
        const int output = m_environment.getInt("_DB_ERR_OUTPUT_", 1);
        CComPtr<IErrorInfo> info;
        CComPtr<IErrorRecords> records;
        ULONG count = 0;
        if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info.QueryInterface(&records)) ||
            FAILED(records->GetRecordCount(&count))) {
            ReportOneError(output, code, error, error.Source().ToAnsi(),
                           error.Description().ToAnsi());
            return 0;
        }
        const std::string unknown = Lower(GetUtexText("MSG1510 unknown"));
        const std::string errorWord = Lower(GetUtexText("MSG1511 error"));
        HRESULT result = 0;
        for (ULONG i = 0; i < count; ++i) {
            CComPtr<IErrorInfo> record;
            BSTR description = nullptr, source = nullptr, helpFile = nullptr;
            GUID iid{};
            DWORD helpContext = 0;
            if (FAILED(records->GetErrorInfo(i, kSystemDefaultLocale, &record)) || !record)
                return 1;
            const bool read = SUCCEEDED(record->GetDescription(&description)) &&
                              SUCCEEDED(record->GetSource(&source)) &&
                              SUCCEEDED(record->GetGUID(&iid)) &&
                              SUCCEEDED(record->GetHelpContext(&helpContext)) &&
                              SUCCEEDED(record->GetHelpFile(&helpFile));
            const std::string descriptionText = TakeText(description);
            const std::string sourceText = TakeText(source);
            SysFreeString(helpFile);
            if (!read)
                return 1;
            if (error.Error() == E_FAIL && !descriptionText.empty()) {
                const std::string lower = Lower(descriptionText);
                const auto holds = [&lower](const std::string& word) {
                    return lower.find(word) != std::string::npos;
                };
                const bool unknownError =
                    (holds(unknown) && holds(errorWord)) || (holds("unknown") && holds("error"));
                result = unknownError ? 0 : E_FAIL;
            }
            ReportOneError(output, code, error, sourceText, descriptionText);
        }
        return result;
    } catch (...) {
        return 0;
    }
}

void CVANTRELUser::ReportOneError(int output, int code, const _com_error& error,
                                  const std::string& source, const std::string& description) {
    const unsigned long hr = ErrorCode(error.Error());
    const char* message = error.ErrorMessage();
    if (output & kOutputDebugger) {
        OutputDebugStringA(base::FormatTextF("Error:%08lx.\n", hr).c_str());
        OutputDebugStringA(base::FormatTextF("ErrorMessage:%s.\n", message).c_str());
        OutputDebugStringA(source.c_str());
        OutputDebugStringA(base::FormatTextF("Description:%s.\n", description.c_str()).c_str());
    }
    if (output & kOutputUser) {
        const std::string text =
            base::FormatTextF("%s\n\nError:%08lx.\nErrorMessage:%s.\nSource:%s.\nDescription:%s.\n",
                              GetUtexText(kDatabaseErrorHead).c_str(), hr, message, source.c_str(),
                              description.c_str());
        ErrorMessageF("%s", text.c_str());
        dw_errplog(code, "%s", text.c_str());
    }
    if (output & kOutputLog)
        dw_errplog(code, "Error:%08lx.\nErrorMessage:%s.\nSource:%s.\nDescription:%s.\n", hr,
                   message, source.c_str(), description.c_str());
}

void CVANTRELUser::ReportErrorInfo(int code) {
    try {
        CComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) != S_OK || !info)
            return;
        base::CountThreadFailure();
        const int output = m_environment.getInt("_DB_ERR_OUTPUT_", 1);
        BSTR description = nullptr, helpFile = nullptr, source = nullptr;
        info->GetDescription(&description);
        info->GetHelpFile(&helpFile);
        info->GetSource(&source);
        const std::string descriptionText = TakeText(description);
        const std::string helpFileText = TakeText(helpFile);
        const std::string sourceText = TakeText(source);
        if (output & kOutputDebugger) {
            OutputDebugStringA(descriptionText.c_str());
            OutputDebugStringA(helpFileText.c_str());
            OutputDebugStringA(sourceText.c_str());
        }
        if (output & kOutputUser) {
            const std::string text = base::FormatTextF("%s\n\nErrorMessage: %s.\nSource: %s.\n",
                                                       GetUtexText(kDatabaseErrorHead).c_str(),
                                                       descriptionText.c_str(), sourceText.c_str());
            ErrorMessageF("%s", text.c_str());
            dw_errplog(code, "%s", text.c_str());
        }
        if (output & kOutputLog) {
            dw_errplog(code, "%s", descriptionText.c_str());
            dw_errplog(code, "%s", sourceText.c_str());
        }
    } catch (...) {
    }
}

std::uint64_t CVANTRELUser::GetDatabaseFailureCount() const {
    return base::ThreadFailureCount();
}
