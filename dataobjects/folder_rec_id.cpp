// The folder's record ids: the key values of a record buffer, of a reader's row or of a key
// condition text packed into a record-key blob and interned in the process-wide record-id table.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/recid_atom_list.h"
#include "dataobjects/ado_type_class.h"
#include "dataobjects/field.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/record_row.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "script/qel_token.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <map>
#include <set>
#include <span>
#include <string>
#include <strings.h>

namespace {

// The number a key value's text holds, read in the "C" locale whatever the user's settings; 0.0
// when nothing can be read. A plain number, the usual case, is read without the locale machinery.
double KeyNumber(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    if (const auto [last, error] = std::from_chars(text.data(), end, value);
        error == std::errc() && last == end)
        return value;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, c_locale);
}

// The text of a number as KeyNumber reads it: a character outside ASCII, which is no part of a
// number in the code page either, becomes '?'.
std::string NumberText(std::u16string_view wide) {
    std::string text(wide.size(), '?');
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] < 0x80)
            text[i] = static_cast<char>(wide[i]);
    return text;
}

// The text of a numeric key field as the record's GetValue gives it, read straight from the
// record's own field when that needs no conversion (CField::GetPlainNumberText): no text is
// allocated for a key read again. False when GetValue must answer.
bool PlainKeyNumberText(IRecordBuffer* record, LONG number, std::string& text) {
    void* object = nullptr;
    if (FAILED(record->QueryInterface(IID_NULL, &object)) || object == nullptr)
        return false;
    VARIANT item{};
    item.vt = VT_I4;
    item.lVal = number;
    IWydField* field = static_cast<CRecordBuffer*>(object)->FindFieldByItem(item);
    object = nullptr;
    if (field == nullptr || FAILED(field->QueryInterface(IID_NULL, &object)) || object == nullptr)
        return false;
    return static_cast<const CField*>(object)->GetPlainNumberText(text);
}

// Packs the key values of one record in key order: the whole key, and for a key of several fields
// each field alone, whose interned id joins the related set of the whole key's id.
class KeyPacker {
public:
    explicit KeyPacker(int keyCount) : m_perField(keyCount > 1) {}

    // RecIdKeyHelper::kOk, or the helper's refusal with nothing appended.
    int AddString(const char* text) {
        return Add([text](RecIdKeyHelper& key) { return key.AppendString(text, false); });
    }
    int AddDouble(double value) {
        return Add([value](RecIdKeyHelper& key) { return key.AppendDouble(value, false); });
    }

    // Interns the whole key and relates it to the fields' ids: S_OK with the id, or E_FAIL.
    HRESULT Finish(LONG* id) {
        ULONG wholeId = 0;
        bool isNew = false;
        if (!Intern(m_whole, &wholeId, &isNew))
            return E_FAIL;
        // A known key of several fields was related to its fields when it was first interned: the
        // same values give the same field ids, so the relation is made only once.
        if (isNew && m_fieldIdCount > 0)
            recid_relate(std::set<ULONG>(m_fieldIds, m_fieldIds + m_fieldIdCount), wholeId);
        *id = static_cast<LONG>(wholeId);
        return S_OK;
    }

private:
    // Interns the key's blob straight from the packing buffer: a known key allocates nothing.
    static bool Intern(const RecIdKeyHelper& key, ULONG* id, bool* isNew) {
        const std::span<const unsigned char> blob = key.Bytes();
        return !blob.empty() &&
               recid_add_bytes(blob.data(), static_cast<UINT>(blob.size()), id, isNew) == 0;
    }

    template <typename Append> int Add(Append append) {
        if (const int result = append(m_whole); result != RecIdKeyHelper::kOk)
            return result;
        if (m_perField) {
            // A single value always fits where the whole key did.
            RecIdKeyHelper field;
            append(field);
            ULONG fieldId = 0;
            bool isNew = false;
            if (Intern(field, &fieldId, &isNew))
                m_fieldIds[m_fieldIdCount++] = fieldId;
        }
        return RecIdKeyHelper::kOk;
    }

    RecIdKeyHelper m_whole;
    bool m_perField;
    // The interned ids of the fields alone; the whole key has at most kMaxValues fields.
    ULONG m_fieldIds[RecIdKeyHelper::kMaxValues];
    std::size_t m_fieldIdCount = 0;
};

// Logs why a key could not be packed, for a refusal of the packer.
void LogRefusedKey(int code, int refusal, const std::string& folder) {
    if (refusal == RecIdKeyHelper::kTooMany)
        errplog(code, "CVantrelFolder::buildRecID(): more than %u fields in Primary Key of \"%s\"",
                static_cast<unsigned>(RecIdKeyHelper::kMaxValues), folder.c_str());
    else
        errplog(code, "CVantrelFolder::buildRecID(): Primary Key of \"%s\" longer than %u bytes",
                folder.c_str(), static_cast<unsigned>(RecIdKeyHelper::kCapacity));
}

void LogUnsupportedType(int code, const std::string& folder) {
    errplog(code, "CVantrelFolder::buildRecID(): unsupported Fieldtype in Primary Key of \"%s\"",
            folder.c_str());
}

// The end of a record-id build that threw, called inside its catch: a COM error or a raised code
// reported through the session (when there is one), anything else logged; the id zeroed.
HRESULT FailBuild(ISession* session, int code, const CComBSTR& folder, LONG* id) {
    try {
        throw;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, code);
    } catch (long) {
        if (session)
            session->ReportErrorInfo(code);
    } catch (...) {
        errplog(code, "Unhandled Exception in buildRecID() Folder %s", folder.ToAnsi().c_str());
    }
    *id = 0;
    return E_FAIL;
}

// The text a key condition gives one field: a value between single quotes is the exact text
// between them, a doubled quote standing for one; a sign before a number belongs to it; any other
// value is its one token. The scanner is left on the token after the value. False when a quote
// is not closed.
bool ReadConditionValue(QEL_TOKEN& scanner, const char* text, unsigned length, std::string& out) {
    const char* value = scanner.current();
    if (scanner.length() == 1 && *value == '\'') {
        out.clear();
        unsigned i = static_cast<unsigned>(value - text) + 1;
        for (;; ++i) {
            if (i >= length || text[i] == '\0')
                return false;
            if (text[i] == '\'') {
                if (i + 1 < length && text[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            out += text[i];
        }
        scanner.set(text + i + 1, length - i - 1, 0);
        return true;
    }
    out.assign(value, scanner.length());
    if (scanner.length() == 1 && (*value == '-' || *value == '+')) {
        scanner.next();
        out.append(scanner.current(), scanner.length());
    }
    scanner.next();
    return true;
}

bool IsOperator(const QEL_TOKEN& scanner, const char* token) {
    return scanner.length() > 0 && std::strchr("=<>!", *token) != nullptr;
}

bool IsAnd(const QEL_TOKEN& scanner, const char* token) {
    return scanner.length() >= 3 && strncasecmp(token, "AND", 3) == 0;
}

// The field name -> value pairs of a key condition "NAME=value AND NAME=value ...". Reading stops
// at an item without name, operator or closed value; the items before it stay.
std::map<std::string, std::string> ReadKeyCondition(const char* text) {
    std::map<std::string, std::string> values;
    if (text == nullptr)
        return values;
    const unsigned length = static_cast<unsigned>(std::strlen(text));
    QEL_TOKEN scanner(text, length, 0);
    while (scanner.length() > 0) {
        std::string name(scanner.current(), scanner.length());
        if (!IsOperator(scanner, scanner.next()))
            break;
        scanner.next();
        if (scanner.length() == 0)
            break;
        std::string value;
        if (!ReadConditionValue(scanner, text, length, value))
            break;
        values[std::move(name)] = std::move(value);
        if (!IsAnd(scanner, scanner.current()))
            break;
        scanner.next();
    }
    return values;
}

} // namespace

HRESULT CVantrelFolder::buildRecID(IRecordBuffer* record, LONG* id) {
    if (id == nullptr)
        return E_POINTER;
    *id = 0;
    constexpr int kCode = 2117;
    try {
        HResultCheck hr;
        if (record == nullptr)
            hr = E_POINTER;
        const int count = GetKeyCount();
        if (count > static_cast<int>(RecIdKeyHelper::kMaxValues)) {
            LogRefusedKey(kCode, RecIdKeyHelper::kTooMany, m_name.ToAnsi());
            return E_FAIL;
        }
        KeyPacker packer(count);
        for (int i = 0; i < count; ++i) {
            const LONG number = GetKeyFieldNo(i);
            FieldTypeEnum type = vtlEmpty;
            GetFieldType(number, &type);
            std::string plain;
            if (is_ado_numeric(type) && PlainKeyNumberText(record, number, plain)) {
                if (const int added = packer.AddDouble(KeyNumber(plain));
                    added != RecIdKeyHelper::kOk) {
                    LogRefusedKey(kCode, added, m_name.ToAnsi());
                    return E_FAIL;
                }
                continue;
            }
            CComVariant value;
            record->GetValue(CComVariant(number), &value);
            if (value.vt == VT_EMPTY || value.vt == VT_NULL)
                return E_FAIL;
            if (!is_ado_string(type) && !is_ado_numeric(type)) {
                LogUnsupportedType(kCode, m_name.ToAnsi());
                return E_FAIL;
            }
            if (value.vt != VT_BSTR)
                hr = value.ChangeType(VT_BSTR);
            const std::u16string_view wide(value.bstrVal, SysStringLen(value.bstrVal));
            const int added = is_ado_string(type)
                                  ? packer.AddString(platform::com::WideToAnsi(wide).c_str())
                                  : packer.AddDouble(KeyNumber(NumberText(wide)));
            if (added != RecIdKeyHelper::kOk) {
                LogRefusedKey(kCode, added, m_name.ToAnsi());
                return E_FAIL;
            }
        }
        return packer.Finish(id);
    } catch (...) {
        return FailBuild(m_session, kCode, m_name, id);
    }
}

HRESULT CVantrelFolder::buildRecIDFromRow(const dataobjects::RecordRow& row, LONG* id) {
    if (id == nullptr)
        return E_POINTER;
    *id = 0;
    constexpr int kCode = 2116;
    try {
        // The row's own key count: a reset or the session's end may change the folder's own
        // while a reader is reading.
        const int count = row.KeyColumnCount();
        if (count > static_cast<int>(RecIdKeyHelper::kMaxValues)) {
            LogRefusedKey(kCode, RecIdKeyHelper::kTooMany, m_name.ToAnsi());
            return E_FAIL;
        }
        KeyPacker packer(count);
        for (int column = 1; column <= count; ++column) {
            long status = -1;
            if (!row.ColumnStatus(column, &status) || status != dataobjects::RecordRow::kStatusOk) {
                errplog(kCode,
                        "CVantrelFolder::buildRecID(): value-error (dbstatus=%ld) in Primary Key "
                        "of \"%s\"",
                        status, m_name.ToAnsi().c_str());
                return E_FAIL;
            }
            int added = RecIdKeyHelper::kOk;
            switch (row.ColumnType(column)) {
            case dataobjects::RecordRow::kText:
                added = packer.AddString(row.ColumnText(column));
                break;
            case dataobjects::RecordRow::kDouble:
                added = packer.AddDouble(row.ColumnDouble(column));
                break;
            default:
                LogUnsupportedType(kCode, m_name.ToAnsi());
                return E_FAIL;
            }
            if (added != RecIdKeyHelper::kOk) {
                LogRefusedKey(kCode, added, m_name.ToAnsi());
                return E_FAIL;
            }
        }
        return packer.Finish(id);
    } catch (...) {
        return FailBuild(m_session, kCode, m_name, id);
    }
}

bool CVantrelFolder::BuildSyncWhere(const char* keyText, RecIdKeyHelper& key) {
    const std::map<std::string, std::string> values = ReadKeyCondition(keyText);
    for (int i = 0; i < GetKeyCount(); ++i) {
        FieldTypeEnum type = vtlEmpty;
        GetFieldType(GetKeyFieldNo(i), &type);
        const auto found =
            values.find(platform::com::WideToAnsi(m_keyFieldNames[static_cast<size_t>(i)]));
        const bool missing = found == values.end();
        const int added = is_ado_string(type)
                              ? key.AppendString(missing ? "" : found->second.c_str(), missing)
                              : key.AppendDouble(missing ? 0.0 : KeyNumber(found->second), missing);
        if (added != RecIdKeyHelper::kOk)
            return false;
    }
    return true;
}
