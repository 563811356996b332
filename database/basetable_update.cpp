// The UPDATE statement of a base-table record: the changed fields, guarded by their values as
// read, so that a row another session changed in between is not matched.
#include "database/db_obj_def_basetable.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/password_mask.h"
#include "database/statement_field.h"
#include "database/vantrel_connection.h"
#include "interfaces/db_folder.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"

namespace {

constexpr int kLogCode = 2045;

std::string Ansi(const std::u16string& text) {
    return platform::com::WideToAnsi(text);
}

// Covers the space, tab and line breaks along with the other control characters, but not the
// character 0.
bool IsBlankLike(char16_t c) {
    return c >= 1 && c <= 32;
}

// The names of a comma list, each without blank-like characters on either side; none for an
// empty list.
std::vector<std::u16string> SplitNames(const CComBSTR& list) {
    // Empty pieces are kept as empty names, so A,,B gives three names and a comma at the end adds
    // one more. A list such as " A , B " gives A and B.
    std::vector<std::u16string> names;
    if (list.Length() == 0)
        return names;
    const std::u16string text(list.m_str ? list.m_str : u"", list.Length());
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(u',', start);
        std::u16string name = text.substr(
            start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
        size_t first = 0;
        while (first < name.size() && IsBlankLike(name[first]))
            ++first;
        size_t last = name.size();
        // Stopping at first keeps a name made of blanks alone from running below its start; it
        // becomes an empty name.
        while (last > first && IsBlankLike(name[last - 1]))
            --last;
        names.push_back(name.substr(first, last - first));
        if (comma == std::u16string::npos)
            return names;
        start = comma + 1;
    }
}

// The text between single quotes, its own single quotes doubled; no line-break conversion.
std::u16string Quoted(const std::u16string& text) {
    // Both conversions pass the length along, so the text is not cut at an embedded null
    // character. O'Brien becomes 'O''Brien'.
    const CComBSTR doubled = CDBObjDefBasetable::ReplaceSingleQuotes(
        CComBSTR(static_cast<UINT>(text.size()), text.data()));
    return u"'" + std::u16string(doubled.m_str ? doubled.m_str : u"", doubled.Length()) + u"'";
}

// Ignores the case of the letters a to z, but the blanks on both sides must be there: " and X=1"
// matches, "AND X=1" does not.
bool BeginsWithAnd(const std::u16string& text) {
    static const std::u16string kAnd = u" AND ";
    if (text.size() < kAnd.size())
        return false;
    for (size_t i = 0; i < kAnd.size(); ++i) {
        const char16_t c = text[i] >= u'a' && text[i] <= u'z' ? text[i] - 32 : text[i];
        if (c != kAnd[i])
            return false;
    }
    return true;
}

// The WHERE part of the changed fields' values as read, joined by " AND ", and its log form.
class Conditions {
public:
    // name=old, or name IS NULL for an empty old value. A text read empty may be stored as
    // NULL or as the empty text, so both match it: otherwise a row holding '' could never be
    // updated.
    void Add(const std::u16string& name, const std::u16string& oldLiteral, bool isText) {
        // The joining word goes in front of the second and later conditions. The count is needed
        // because the texts start with a blank and so are never empty.
        if (m_count++ > 0) {
            m_text += u" AND ";
            m_logText += u" AND ";
        }
        // For a field N read empty this gives (N IS NULL OR N='') for a text and N IS NULL
        // otherwise. The parentheses are needed because AND binds tighter than OR: without them
        // the conditions joined on either side would apply to one half each.
        if (oldLiteral.empty()) {
            const std::u16string empty =
                isText ? u"(" + name + u" IS NULL OR " + name + u"='')" : name + u" IS NULL";
            m_text += empty;
            m_logText += empty;
        } else {
            m_text += name;
            m_logText += name;
            m_text += u"=" + oldLiteral;
            m_logText += u"=" + database::LogLiteral(name, oldLiteral);
        }
    }
    const std::u16string& Text() const { return m_text; }
    const std::u16string& LogText() const { return m_logText; }

private:
    std::u16string m_text = u" ";
    std::u16string m_logText = u" ";
    int m_count = 0;
};

} // namespace

// Collects the SET and WHERE parts from the fields flagged as modified, adds the keys that were
// not modified, and hands the statement to AppendItem without running it. When no value really
// changed it returns S_OK and appends nothing. Some failures are returned and others thrown, so
// callers have to handle both.
HRESULT CDBObjDefBasetable::Update(IRecordBuffer* record, CDMLStmtList& list) {
    try {
        HResultCheck hr;
        CComPtr<IVantrelFolder> folderInterface;
        IDBFolder* folder = RecordFolder(record, folderInterface);
        if (folder == nullptr) {
            errplog(2159, "Folder is NULL");
            return E_FAIL;
        }
        // Used here for rendering the literals; the finished statement goes to the list and not to
        // this connection.
        CVantrelConnection connection(folder->GetUser(), folder->GetConnectionHandle());
        const int traceFlags = GetTraceFlags();
        const bool trace = (traceFlags & kTraceStatements) != 0;

        std::u16string assignments;
        std::u16string logAssignments; // the assignments as the log shows them
        Conditions conditions;
        bool changed = false;
        LONG count = 0;
        hr = record->get_FieldCount(&count);
        for (LONG i = 0; i < count; ++i) {
            const database::StatementField field =
                database::ReadStatementField(record, folderInterface, i);
            if (!field.modified)
                continue;
            // A new value without a text form refuses the update: writing NULL instead would
            // report a change as stored that is not.
            if (FAILED(field.textResult)) {
                errplog(kLogCode,
                        "Update of %s refused: the value of the field %s has no text form",
                        m_name.ToAnsi().c_str(), Ansi(field.name).c_str());
                return field.textResult;
            }
            // The class follows the folder's field type, and both the new and the old literal are
            // rendered by it, so the two sides of a change have the same form.
            const database::ValueClass valueClass = database::ClassOfAdoType(field.folderType);
            const bool isKey = folder->FindKeyIndex(field.number) >= 0;
            // The modified flag alone does not make a change: a field set again to the text it was
            // read with is not assigned. GUID fields count as unchanged whatever they hold, so
            // they never reach the SET part.
            const bool unchanged = (field.text.empty() && field.originalText.empty()) ||
                                   field.text == field.originalText ||
                                   valueClass == database::ValueClass::kGuid;
            // Remains in place when a changed field is now empty, so the column is set to NULL.
            std::u16string newLiteral = u"NULL";
            if (!unchanged && !field.text.empty()) {
                const HRESULT rendered =
                    database::NewValueLiteral(connection, field, valueClass, field.folderType,
                                              false, traceFlags, kLogCode, newLiteral);
                // An overflow is passed on without a log line from here; other failures are logged
                // as a text that is no date.
                if (FAILED(rendered)) {
                    // A value that cannot be written refuses the whole update: dropping the
                    // field would report a change as stored that is not.
                    if (rendered != DISP_E_OVERFLOW) {
                        if (trace)
                            DBTrace(base::FormatTextF("Update: Error converting date value %s; "
                                                      "Fieldname %s; (Field not updated)",
                                                      Ansi(field.text).c_str(),
                                                      Ansi(field.name).c_str()));
                        errplog(kLogCode, "Update of %s refused: %s is no date for the field %s",
                                m_name.ToAnsi().c_str(), Ansi(field.text).c_str(),
                                Ansi(field.name).c_str());
                    }
                    return rendered;
                }
            }
            // The value as read: an empty one is matched with IS NULL.
            std::u16string oldLiteral;
            // The old value is converted just where a condition will use it: for a changed field
            // or a key. An unchanged field that is no key therefore cannot refuse the update
            // through an old value that does not convert.
            if (!field.originalText.empty() && (!unchanged || isKey)) {
                HRESULT rendered = S_OK;
                switch (valueClass) {
                case database::ValueClass::kNumeric:
                    if (!database::OriginalNumber(field.originalText, oldLiteral))
                        rendered = E_INVALIDARG;
                    break;
                case database::ValueClass::kDate:
                    rendered = database::DateLiteral(connection, field.originalText, oldLiteral);
                    if (FAILED(rendered) && trace)
                        DBTrace(base::FormatTextF(
                            "Update: Error converting original date value %s; Fieldname %s; "
                            "new Value: %s; (Field not updated)",
                            Ansi(field.originalText).c_str(), Ansi(field.name).c_str(),
                            Ansi(field.text).c_str()));
                    break;
                default:
                    oldLiteral = Quoted(field.originalText);
                }
                // A failed conversion must not go on: an oldLiteral that is still empty would be
                // taken by Conditions::Add as a value read empty and matched with IS NULL.
                if (FAILED(rendered)) {
                    // For a key the failing result is thrown by this assignment, so the log line
                    // and the return below serve the other fields.
                    if (isKey)
                        hr = rendered;
                    errplog(kLogCode,
                            "Update of %s refused: the value %s read for the field %s cannot be "
                            "compared",
                            m_name.ToAnsi().c_str(), Ansi(field.originalText).c_str(),
                            Ansi(field.name).c_str());
                    return rendered;
                }
            }
            // A changed field appears twice, with its new value in SET and its old one in WHERE. A
            // text N changed from a to b gives N='b' and the condition N='a'; a changed key is
            // thus still found under its old value.
            if (!unchanged) {
                if (changed) {
                    assignments += u",";
                    logAssignments += u",";
                }
                assignments += field.name + u"=" + newLiteral;
                // An assigned NULL is logged as it stands; other literals go through LogLiteral.
                logAssignments +=
                    field.name + u"=" +
                    (newLiteral == u"NULL" ? newLiteral
                                           : database::LogLiteral(field.name, newLiteral));
                conditions.Add(field.name, oldLiteral, valueClass == database::ValueClass::kText);
                changed = true;
            } else if (isKey) {
                conditions.Add(field.name, oldLiteral, valueClass == database::ValueClass::kText);
            }
        }
        // Conditions may have been collected for keys by now, but without an assignment there is
        // no statement to build.
        if (!changed)
            return S_OK;

        // The keys that kept their values, as the record holds them now.
        std::u16string keyPart;
        std::u16string logKeyPart; // the key part as the log shows it
        CComBSTR keyList;
        folder->GetKeyFieldList(keyList);
        const std::vector<std::u16string> keys = SplitNames(keyList);
        for (size_t position = 0; position < keys.size(); ++position) {
            const std::u16string& name = keys[position];
            // Modified keys already have a condition on their value as read.
            if (database::IsFieldModified(record, name))
                continue;
            const size_t partStart = keyPart.size();
            // Goes by the position in the key list, not by what was written. With keys A and B and
            // A modified, B is the first one written but has position 1, so the key part becomes "
            // AND B=5"; the check when the statement is put together allows for that.
            if (position > 0)
                keyPart += u" AND ";
            keyPart += name + u"=";
            const size_t valueStart = keyPart.size();
            const std::u16string text = database::CurrentValueText(record, name);
            LONG number = -1;
            folder->GetFieldNo(CComBSTR(name.c_str()), &number);
            FieldTypeEnum type = vtlEmpty;
            folder->GetFieldType(number, &type);
            if (text.empty()) {
                keyPart += u"NULL";
            } else if (database::ClassOfAdoType(type) == database::ValueClass::kNumeric) {
                // A numeric key goes into the statement without quotes, so its text must first
                // prove to be a number.
                if (!database::IsNumberText(text)) {
                    errplog(kLogCode, "Update of %s refused: the numeric key %s holds no number",
                            m_name.ToAnsi().c_str(), Ansi(name).c_str());
                    return E_INVALIDARG;
                }
                keyPart += text;
            } else {
                keyPart += Quoted(text);
            }
            // Splits the part just added so that the value alone passes through LogLiteral. For "
            // AND B=5" at the start of keyPart, partStart is 0 and valueStart 7, which leaves 5 as
            // the value.
            const std::u16string value = keyPart.substr(valueStart);
            logKeyPart += keyPart.substr(partStart, valueStart - partStart) +
                          (value == u"NULL" ? value : database::LogLiteral(name, value));
        }

        std::u16string statement =
            u"UPDATE " + Name() + u" SET " + assignments + u" WHERE " + conditions.Text();
        std::u16string logText =
            u"UPDATE " + Name() + u" SET " + logAssignments + u" WHERE " + conditions.LogText();
        if (!keyPart.empty()) {
            // Adds the joining word unless the key part brought its own, so that exactly one
            // stands between the conditions and the keys. A text N changed from a to b under the
            // key ID 5 ends as UPDATE T SET N='b' WHERE N='a' AND ID=5. The log text takes the
            // same branch because its key part is built alongside.
            if (!BeginsWithAnd(keyPart)) {
                statement += u" AND ";
                logText += u" AND ";
            }
            statement += keyPart;
            logText += logKeyPart;
        }
        TraceStatement(statement);
        AppendItem(record, list, statement, CDMLStmtItem::kUpdate, logText);
        return S_OK;
    } catch (long) {
        // The known exception types are passed on ahead of the general handler so that they are
        // not logged as unhandled.
        throw;
    } catch (int) {
        throw;
    } catch (const _com_error&) {
        throw;
    } catch (...) {
        errplog(2045, "Unhandled Exeption in Recordbuffer::Update");
        throw;
    }
}
