// "___CheckExtensionFlags": the document-file fields of a record in step with its files.
#include "functions/builtins/check_extension_flags_func.h"

#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/check_extension_args.h"
#include "interfaces/application_role.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "jobs/replication_info.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_time.h"
#include "platform/os/file_info.h"
#include "platform/os/mount_table.h"
#include "platform/os/native_path.h"
#include "platform/os/path_case.h"
#include "script/expr_symbols.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"
#include "types/doc_type_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int kStatementTooLong = 3706;
constexpr int kNotWritten = 3707;
// The 369 years from 1601 to 1970 contain 89 leap days, which makes 134774 days of 86400 seconds.
constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
constexpr char kAutoCheck[] = "AutoCheckExtensionFlags";

// An existing document file as one status read of it gives it.
struct DocFile {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970, UTC
};

// The field's text as scripts read it (dates as YYYYMMDD), trimmed; "" without a value.
std::string ScriptText(VTL_DB_WD* wd, int field) {
    // The text is copied into the string before str_free releases the buffer.
    char* value = wd->getFieldValueAt(field);
    std::string text = value != nullptr ? trim(value, value) : "";
    str_free(&value);
    return text;
}

// The field's value as text, whole (a number is not cut to the field's defined length), trimmed;
// "" without a value.
std::string FieldText(VTL_DB_WD* wd, int field) {
    IRecordBuffer* record = wd->getIRecordBuffer();
    CComVariant value;
    CComVariant text;
    // The conditions run in order and stop at the first failure, so the value is converted only
    // after it was read and found to be neither null nor empty.
    if (record == nullptr ||
        FAILED(record->GetValue(CComVariant(static_cast<LONG>(field)), &value)) ||
        value.vt == VT_NULL || value.vt == VT_EMPTY || FAILED(text.ChangeType(VT_BSTR, &value)))
        return "";
    std::string result = platform::com::BstrToAnsi(text.bstrVal);
    trim(result.data(), result.c_str());
    result.resize(std::char_traits<char>::length(result.c_str()));
    return result;
}

// Whether the text is wholly the number.
bool HoldsNumber(const std::string& text, long long number) {
    // An empty text never matches, not even the number 0, so a blank field is filled for an empty
    // file too. The comparison is by value: "1024" and "1024.0" both hold 1024, while "1024 KB"
    // does not, because strtod stops before the end.
    if (text.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return *end == '\0' && value == static_cast<double>(number);
}

// "YYYYMMDDhhmmss" of a time in UTC; the parts in time.
std::string UtcDigits(std::int64_t seconds, std::tm& time) {
    // gmtime_r keeps the result independent of the machine's time zone. Years count from 1900 and
    // months from 0, hence the additions: 86400 seconds give "19700102000000".
    const std::time_t t = static_cast<std::time_t>(seconds);
    gmtime_r(&t, &time);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return digits;
}

// Sets a date field to the UTC time: 0 or -1.
int SetDateField(VTL_DB_WD* wd, int field, const std::tm& time) {
    // The fields not set here, the weekday and the milliseconds, stay 0 from the initialisation.
    SYSTEMTIME parts = {};
    parts.wYear = static_cast<WORD>(time.tm_year + 1900);
    parts.wMonth = static_cast<WORD>(time.tm_mon + 1);
    parts.wDay = static_cast<WORD>(time.tm_mday);
    parts.wHour = static_cast<WORD>(time.tm_hour);
    parts.wMinute = static_cast<WORD>(time.tm_min);
    parts.wSecond = static_cast<WORD>(time.tm_sec);
    DATE date = 0;
    IRecordBuffer* record = wd->getIRecordBuffer();
    if (record == nullptr || SystemTimeToVariantTime(&parts, &date) == 0)
        return -1;
    return SUCCEEDED(
               record->SetValue(CComVariant(static_cast<LONG>(field)), CComVariant(date, VT_DATE)))
               ? 0
               : -1;
}

// The check of one record's documents.
class DocumentCheck {
public:
    DocumentCheck(CPublicFuncVTL& function, VTL_DB_WD* wd, CDTY_VTL* dty, bool update, bool notify)
        : m_function(function), m_wd(wd), m_dty(dty), m_fileType(dty_getfiletype(wd)),
          m_update(update), m_notify(notify) {}

    // Checks document n: its count; the file's size and time go into the table.
    int Check(int n, ReplFileInfo& table) {
        // The field is looked up before the file because both outcomes need it: Missing clears the
        // field that a found file fills.
        const int extField = ExtensionField(n);
        const std::optional<DocFile> file = ExistingFile(n);
        if (!file)
            return Missing(n, extField);
        int count = 0;
        if (m_update && extField >= 0) {
            const std::string extension = Extension(file->path);
            // The comparison is exact, so a field holding "dwg" beside a file ending in "DWG" is
            // rewritten and counted. An equal field is left alone, which lets an unchanged record
            // go without an update.
            if (FieldText(m_wd, extField) != extension) {
                m_wd->setFieldValueAt(extField, extension.c_str());
                count = 1;
            }
        }
        ReplFileInfoEntry& entry = table.entries[n];
        // The table keeps the low 32 bits of the size: up to 4294967295 bytes the number is exact,
        // and one byte more gives 0.
        entry.size = static_cast<std::uint32_t>(file->size);
        entry.time = builtins::ReplicationFileTime(file->modified);
        if (m_update && n == 0)
            count += TimeAndSize(*file);
        if (m_notify)
            Notify(n, file->path);
        return m_update ? count : 1;
    }

private:
    // The field that ExtFld<n> names, when the record has it; else -1.
    int ExtensionField(int n) {
        // Without definitions, without a configured name or without that field in the record, the
        // result is negative, and the callers then leave the extension alone.
        if (m_dty == nullptr)
            return -1;
        const std::string name = m_dty->GetExtFldN(m_fileType.c_str(), n);
        return empty(name.c_str()) ? -1 : m_wd->getFieldNo(name.c_str());
    }

    // A link that names a file decides alone: if its path cannot be found the document counts as
    // missing, and there is no second search by FindDocFile. That search serves documents other
    // than 0 and a document 0 with no link name. Directories and system files are not accepted as
    // documents.
    std::optional<DocFile> ExistingFile(int n) {
        if (m_dty == nullptr)
            return std::nullopt;
        // A linked document file 0 is the file the link names; the others are found by name.
        std::optional<std::string> path =
            n == 0 ? m_dty->GetFileLinkName(m_wd, m_fileType.c_str()) : std::nullopt;
        if (!path || empty(path->c_str()))
            path = m_dty->FindDocFile(m_wd, m_fileType.c_str(), n);
        else
            path = platform::os::FindPathIgnoringCase(*path);
        platform::os::FileData data;
        if (!path ||
            !platform::os::GetFileData(platform::os::NativePath(path->c_str()).c_str(), data) ||
            (data.attributes &
             (platform::os::kAttributeDirectory | platform::os::kAttributeSystem)) != 0)
            return std::nullopt;
        return DocFile{*path, data.size, static_cast<std::int64_t>(data.lastWriteTime.tv_sec)};
    }

    // Only the last dot of the name part counts: "plan.v2.DWG" gives "DWG", in the case it is
    // written. A name without a dot, or one ending in a dot, gives an empty extension.
    static std::string Extension(const std::string& path) {
        std::string name = platform::os::FileNamePart(path.c_str());
        const std::size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
        trim(extension.data(), extension.c_str());
        extension.resize(std::char_traits<char>::length(extension.c_str()));
        return extension;
    }

    int Missing(int n, int extField) {
        if (!m_update)
            return extField >= 0 ? 1 : 0;
        // Only fields that still hold something are cleared and counted. Document 0 can so add up
        // to 3 (extension, time and size), and a record already blank gives 0 and causes no write.
        int count = 0;
        if (extField >= 0 && !FieldText(m_wd, extField).empty()) {
            m_wd->setFieldValueAt(extField, "");
            ++count;
        }
        if (n == 0) {
            for (const char* name : {"FILE_UTC", "FILE_SIZE"}) {
                const int field = m_wd->getFieldNo(name);
                if (field >= 0 && !FieldText(m_wd, field).empty()) {
                    m_wd->setFieldValueAt(field, "");
                    ++count;
                }
            }
        }
        return count;
    }

    // FILE_UTC and FILE_SIZE of document 0: the changes made.
    int TimeAndSize(const DocFile& file) {
        int count = 0;
        // A record without the field is passed over. A date field is compared by its day only:
        // seconds 0 and 86399 both begin with "19700101", so a later time on the same day is no
        // change. A field of another type holds the seconds themselves and is compared as a
        // number.
        if (const int field = m_wd->getFieldNo("FILE_UTC"); field >= 0) {
            const char type = m_wd->getFieldTypeLetter(field);
            const std::string value =
                type == 'D' ? ScriptText(m_wd, field) : FieldText(m_wd, field);
            std::tm time{};
            const std::string digits = UtcDigits(file.modified, time);
            if (type == 'D' && (value.empty() || value.compare(0, 8, digits, 0, 8) != 0)) {
                SetDateField(m_wd, field, time);
                ++count;
            } else if (type != 'D' && !HoldsNumber(value, file.modified)) {
                m_wd->setFieldValueAt(field, std::to_string(file.modified).c_str());
                ++count;
            }
        }
        if (const int field = m_wd->getFieldNo("FILE_SIZE");
            field >= 0 && !HoldsNumber(FieldText(m_wd, field), file.size)) {
            m_wd->setFieldValueAt(field, std::to_string(file.size).c_str());
            ++count;
        }
        return count;
    }

    // Tells the server the universal name of document n's file, when it has one.
    void Notify(int n, const std::string& path) {
        // The mount table is read once for all the documents of the record.
        if (!m_mounts)
            m_mounts = platform::os::ReadMountTable();
        const std::optional<std::string> name =
            platform::os::UniversalName(path.c_str(), *m_mounts);
        if (!name)
            return;
        // No statement means it was too long. That is logged under the record's key and the check
        // goes on with the next document; the count is not touched.
        const std::optional<std::string> statement = builtins::AcmSyncStatement(n, *name);
        if (!statement) {
            const int keyField = m_wd->getFieldNo("QELKEY");
            builtins::LogCallLine(
                kStatementTooLong, m_function.GetUser(), m_wd,
                "___CheckExtensionFlags: qel_acm_sync not sent for record %s, document %d: the "
                "statement would be longer than %zu characters",
                keyField >= 0 ? ScriptText(m_wd, keyField).c_str() : "", n,
                builtins::kAcmSyncStatementLimit);
            return;
        }
        m_function.CallPublic(m_wd, "___YRQCmd", statement->c_str(), nullptr);
    }

    // The function, the record and the definitions are borrowed and not released here; the object
    // lives within one Execute call.
    CPublicFuncVTL& m_function;
    VTL_DB_WD* m_wd;
    CDTY_VTL* m_dty;
    const std::string m_fileType;
    const bool m_update;
    // Empty until the first notification, so a run without notifications, or one that finds no
    // file, does not read the mount table.
    std::optional<std::string> m_mounts;
    const bool m_notify;
};

// The session's replication support, when the session knows its own site.
ReplicationInfo* SiteReplication(ISession* session) {
    auto* replication = session != nullptr
                            ? dynamic_cast<ReplicationInfo*>(session->GetReplicationInfo())
                            : nullptr;
    // A blank location gives null as well, and Execute then hands no file table on.
    if (replication == nullptr ||
        empty(platform::com::WideToAnsi(replication->GetLocation()).c_str()))
        return nullptr;
    return replication;
}

// Whether the record's file is at home at another site, or on its way from this one.
bool BelongsElsewhere(ISession* session, VTL_DB_WD* wd) {
    const int field = wd->getFieldNo("FILE_ORIG_AT");
    // No field, or a blank one, means the file is at home here.
    if (field < 0)
        return false;
    const std::string site = ScriptText(wd, field);
    if (site.empty())
        return false;
    // A named site that cannot be confirmed as this one, including when there is no role to ask,
    // counts as elsewhere. Past this test the session cannot be null, since the role came from it.
    const IApplicationRole* role = session != nullptr ? session->GetApplicationRole() : nullptr;
    if (role == nullptr || !role->IsLocation(site.c_str()))
        return true;
    const IReplicationState* replication = session->GetReplicationInfo();
    return replication != nullptr && replication->HasFileOrigTo(wd->getIRecordBuffer());
}

} // namespace

namespace builtins {

// The key goes in as the field reference #(QELKEY), not as its value. The name is quoted first and
// its markers escaped afterwards, and the limit applies to the finished text; a statement of
// exactly the limit still passes.
std::optional<std::string> AcmSyncStatement(int n, const std::string& universalName) {
    // The name as an SQL text whose substitution signs stay what they are.
    const std::string statement = "qel_acm_sync #(QELKEY)," + std::to_string(n) + "," +
                                  subst_escape_markers(subst_sql_literal(universalName));
    if (statement.size() > kAcmSyncStatementLimit)
        return std::nullopt;
    return statement;
}

unsigned ReplicationFileTime(long long modified) {
    // Moves the time to seconds since 1601 and keeps the low 32 bits, so the number wraps: a time
    // of 0 gives 11644473600, which is stored as 3054539008.
    return static_cast<unsigned>(
        static_cast<unsigned long long>(modified + kSecondsFrom1601To1970) & 0xFFFFFFFFULL);
}

} // namespace builtins

int CChkExtensionFlags_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    builtins::CheckExtensionArgs args = builtins::ParseCheckExtensionArgs(argument);
    ISession* session = GetUser();
    ReplicationInfo* replication = SiteReplication(session);
    ReplFileInfo table;
    // When the record defines this expression and it gives anything but 0, the call ends with 0
    // before a file is looked at or a field is changed.
    if (fun_defined(wd, kAutoCheck) && fun_eval(wd, wd->symbols, kAutoCheck) != 0)
        return 0;
    // Only the field updates are switched off for such a record; its files are still looked up,
    // notified if asked for, and entered in the table.
    if (BelongsElsewhere(session, wd))
        args.update = false;

    // Declared ahead of the check and alive until the function returns, so its scope covers the
    // file lookups as well as the record update.
    const KernelRights kernel(session != nullptr ? session->GetKernelRightsCounter() : nullptr);
    CDTY_VTL* dty = GetDty();
    DocumentCheck check(*this, wd, dty, args.update, args.notify);
    int result = 0;
    // Numbers are tried from 0 until LooksAt declines one. The counts are joined bit by bit, so
    // the result tells whether any document reported something and is not a total: 2 and 1 give 3,
    // but 1 and 1 give 1.
    for (int n = 0; dty != nullptr && dty->LooksAt(dty_getfiletype(wd).c_str(), n); ++n)
        result |= check.Check(n, table);
    if (replication != nullptr)
        replication->FileInfoUpdate(wd->getIRecordBuffer(), table);
    // args.update has to be tested too, because with updates off a found file reports 1 although
    // no field was changed. The table has already been handed to the replication at this point,
    // whether or not the write succeeds.
    if (args.update && result != 0 && wd->updateRecord() != 0) {
        // The corrected fields are not stored: the check failed, whatever it found.
        const int keyField = wd->getFieldNo("QELKEY");
        builtins::LogCallLine(kNotWritten, session, wd,
                              "___CheckExtensionFlags: the corrected fields of record %s cannot be "
                              "written",
                              keyField >= 0 ? ScriptText(wd, keyField).c_str() : "");
        return -1;
    }
    return result;
}
