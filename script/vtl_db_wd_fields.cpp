// The field operations of the working-data context: field descriptions, values and writes of its
// record through the COM interfaces, record re-reads, names, rights, conditions and texts.
#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/rights_letters.h"
#include "base/text_scan.h"
#include "base/variant_date.h"
#include "interfaces/number_field_type.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/expr_compiler.h"
#include "script/expr_eval.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// In a record's element rights this bit marks a locked record.
constexpr LONG kLockRight = 0x80;

// Null for a blank text as well as for a failed copy; otherwise the caller owns the result.
char* ansi_heap_text(const CComBSTR& text) {
    const std::string ansi = text.ToAnsi();
    return empty(ansi.c_str()) ? nullptr : str_dup(ansi.c_str());
}

// The value written for a text: the text as a BSTR, or empty for a blank text.
CComVariant value_of(const char* text) {
    return empty(text) ? CComVariant() : CComVariant(std::string_view(text));
}

// Length 0 still gives an allocated text, so null means only that memory ran out.
char* blanks(int length) {
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (text != nullptr)
        fill_spaces(text, length);
    return text;
}

} // namespace

// On success the caller owns one reference either way, whether rb was passed through or a buffer
// was made. The folder is required even when rb is given.
IRecordBuffer* VTL_DB_WD::acquireRecordBuffer(IRecordBuffer* rb, IVantrelFolder* folder) {
    if (folder == nullptr)
        return nullptr;
    if (rb != nullptr) {
        rb->AddRef();
        return rb;
    }
    IRecordBuffer* made = nullptr;
    return SUCCEEDED(folder->CreateBuffer(&made)) ? made : nullptr;
}

// The record wins: when its folder cannot be read, the folder argument is not used instead.
// get_Folder already hands over a reference, so only the other branch needs AddRef.
IVantrelFolder* VTL_DB_WD::acquireFolder(IRecordBuffer* rb, IVantrelFolder* folder) {
    if (rb != nullptr) {
        IVantrelFolder* recordFolder = nullptr;
        rb->get_Folder(&recordFolder);
        return recordFolder;
    }
    if (folder != nullptr)
        folder->AddRef();
    return folder;
}

int VTL_DB_WD::getFieldCount() {
    CComPtr<IRecordBuffer> record;
    // Attach takes over the reference that acquireRecordBuffer returned; a plain assignment would
    // add a second one that nobody releases. Without a current record, an empty buffer of the
    // folder supplies the count.
    record.Attach(acquireRecordBuffer(recordBuffer, folder));
    LONG count = -1;
    if (record == nullptr || FAILED(record->get_FieldCount(&count)))
        return -1;
    return count;
}

char* VTL_DB_WD::getFieldName(int n) {
    CComBSTR name;
    if (n < 0 || folder == nullptr || FAILED(folder->GetFieldName(n, &name)))
        return nullptr;
    return ansi_heap_text(name);
}

int VTL_DB_WD::getFieldLen(int n) {
    // The -1 set here is the answer when a negative n or a missing folder rules out the call.
    LONG length = -1;
    if (n >= 0 && folder != nullptr)
        folder->GetFieldLen(n, &length);
    return length;
}

int VTL_DB_WD::getFieldDec(int n) {
    LONG decimals = -1;
    if (n >= 0 && folder != nullptr)
        folder->GetFieldDec(n, &decimals);
    return decimals;
}

int VTL_DB_WD::getFieldType(int n) {
    FieldTypeEnum type = vtlEmpty;
    if (n < 0 || folder == nullptr || FAILED(folder->GetFieldType(n, &type)) || type == 0)
        return -1;
    return type;
}

// getFieldValueAt relies on 'D' to recognise dates but not on 'N': it widens numbers by
// IsNumberFieldType, a separate test.
char VTL_DB_WD::getFieldTypeLetter(int n) {
    switch (getFieldType(n)) {
    case vtlDouble:
    case vtlDecimal:
    case vtlNumeric:
    case vtlVarNumeric:
        return 'N';
    case vtlDate:
    case vtlDBDate:
    case vtlDBTimeStamp:
        return 'D';
    default:
        return 'C';
    }
}

int VTL_DB_WD::getFieldNo(const char* name) {
    LONG number = -1;
    if (!empty(name) && folder != nullptr)
        folder->GetFieldNo(CComBSTR(std::string_view(name)), &number);
    return number;
}

// Reads the value from the record but its length and type through the folder, converts it to text,
// rewrites dates and then fits the text to the field's width. Without a folder the length is -1
// and counts as 0. The caller frees the result.
char* VTL_DB_WD::getFieldValueAt(int n) {
    LONG count = 0;
    CComVariant value;
    if (recordBuffer == nullptr || n < 0 || FAILED(recordBuffer->get_FieldCount(&count)) ||
        count <= n || FAILED(recordBuffer->GetValue(CComVariant(static_cast<LONG>(n)), &value)))
        return nullptr;
    int length = getFieldLen(n);
    // Stays without a value when the conversion to text fails, as it does for NULL; the result is
    // then blanks of the defined length.
    std::optional<std::string> text;
    // The text up to its first NUL (what a copy of the BSTR would hold), converted without a copy.
    if (SUCCEEDED(value.ChangeType(VT_BSTR)))
        text = platform::com::WideToAnsi(value.bstrVal != nullptr ? value.bstrVal : u"");
    if (text && !empty(text->c_str()) && getFieldTypeLetter(n) == 'D') {
        char date[9];
        // Eight digits and the terminator fill the nine bytes. A date text that cannot be
        // converted keeps its form and its defined length.
        if (VariantDate2JJJJMMDD(date, text->c_str(), 1) != nullptr) {
            text = date;
            length = 8;
        }
    }
    // This must come before the padding: a long text reporting 2147483647 would otherwise ask for
    // a block of 2 GB.
    if (length > kFieldPaddingLimit) {
        // Long texts are handed over whole.
        const std::string whole = text.value_or("");
        char* copy = static_cast<char*>(std::malloc(whole.size() + 1));
        if (copy != nullptr)
            std::memcpy(copy, whole.c_str(), whole.size() + 1);
        return copy;
    }
    length = length < 0 ? 0 : length;
    // A number is never cut: its defined length is a size in bytes or a precision, not the width
    // of its text. Texts are cut to their width; both are padded to it.
    if (text && IsNumberFieldType(getFieldType(n)))
        length = std::max(length, static_cast<int>(text->size()));
    // With a defined length of 5, the text abc gets two blanks, abcdefg is cut to abcde, and the
    // number 12345.5 keeps its seven characters.
    char* padded = blanks(length);
    if (padded != nullptr && text) {
        // This n counts bytes and hides the field number of the same name.
        const std::size_t n = std::min(static_cast<std::size_t>(length), text->size());
        std::memcpy(padded, text->data(), n);
    }
    return padded;
}

// The field number is not checked here; it goes to the record's SetValue, and a failure there
// becomes -1.
int VTL_DB_WD::setFieldValueAt(int n, const char* text) {
    if (recordBuffer == nullptr)
        return -1;
    return SUCCEEDED(recordBuffer->SetValue(CComVariant(static_cast<LONG>(n)), value_of(text)))
               ? 0
               : -1;
}

int VTL_DB_WD::setFieldValue(const char* name, const char* text) {
    if (empty(name) || recordBuffer == nullptr)
        return -1;
    return SUCCEEDED(recordBuffer->SetValue(CComVariant(std::string_view(name)), value_of(text)))
               ? 0
               : -1;
}

int VTL_DB_WD::updateRecord() {
    if (recordBuffer == nullptr)
        return -1;
    // Compared with S_OK and not tested with FAILED, so that a success code such as S_FALSE also
    // counts as not written.
    if (recordBuffer->Update() != S_OK)
        return -1;
    // The record is written; a buffer that cannot be read again keeps the values written.
    (void)recordBuffer->Load(nullptr);
    return 0;
}

int VTL_DB_WD::getRecId() {
    LONG id = 0;
    if (recordBuffer == nullptr || FAILED(recordBuffer->get_RecID(&id)))
        return 0;
    return id;
}

// The cache entry is dropped before the record is fetched, or the folder could hand back the old
// state. On success setIRecordBuffer replaces the buffer and releases the context's reference on
// the old one, so a pointer from getIRecordBuffer must not be used afterwards without a reference
// of its own. On failure the old record stays.
int VTL_DB_WD::rereadRecord() {
    const int id = getRecId();
    if (id == 0 || folder == nullptr)
        return -1;
    folder->InvalidateCacheAtRecId(nullptr, id);
    CComPtr<IRecordBuffer> record;
    if (FAILED(folder->GetRecordAtRecId(id, &record)) || record == nullptr)
        return -1;
    setIRecordBuffer(record);
    return 0;
}

int VTL_DB_WD::rereadRecordAll() {
    if (folder == nullptr)
        return -1;
    // Runs before the record id is looked at, so the cache is invalidated even when the context
    // has no record and the result is -1.
    folder->InvalidateCacheAtRecId(nullptr, -1);
    return rereadRecord();
}

void VTL_DB_WD::refreshRecord() {
    if (recordBuffer != nullptr && folder != nullptr)
        rereadRecord();
}

// Prefers the record's folder to the context's. A blank or unreadable name is not cached, so the
// next call asks again. The returned pointer belongs to the context and ends when another record
// or folder is set.
const char* VTL_DB_WD::getFolderName() {
    if (folderName != nullptr)
        return folderName;
    CComPtr<IVantrelFolder> named;
    if (recordBuffer == nullptr || FAILED(recordBuffer->get_Folder(&named)) || named == nullptr)
        named = folder;
    CComBSTR name;
    if (named == nullptr || FAILED(named->get_Name(&name)))
        return "";
    folderName = ansi_heap_text(name);
    return folderName != nullptr ? folderName : "";
}

char* VTL_DB_WD::getViewName() {
    CComBSTR name;
    if (view == nullptr || FAILED(view->get_Name(&name)))
        return nullptr;
    return ansi_heap_text(name);
}

// The record decides when there is one; if its type cannot be read, the folder is not asked. The
// caller frees the text.
char* VTL_DB_WD::getEntityType() {
    CComBSTR entity;
    const HRESULT result = recordBuffer != nullptr ? recordBuffer->get_EntityType(&entity)
                           : folder != nullptr     ? folder->get_EntityType(&entity)
                                                   : E_FAIL;
    if (FAILED(result))
        return nullptr;
    char* text = ansi_heap_text(entity);
    if (text != nullptr)
        trim(text, text);
    return text;
}

int VTL_DB_WD::getSelectedCount() {
    CComPtr<IVantrelSelection> selected;
    // A view's own selection takes precedence, and when it cannot be had the stored selection is
    // not used in its place.
    if (view != nullptr) {
        if (FAILED(view->get_Selected(view, &selected)) || selected == nullptr)
            return -1;
    } else {
        selected = selection;
    }
    LONG count = -1;
    if (selected == nullptr || FAILED(selected->get_Count(&count)))
        return -1;
    return count;
}

// The result refers to the cache member, so a later call can change the text behind it.
const std::string& VTL_DB_WD::getFileType() {
    const int n = getFieldNo("FILE_TYPE");
    if (n < 0)
        return fileTypeCache;
    char* value = getFieldValueAt(n);
    if (value != nullptr)
        trim(value, value);
    if (value != nullptr && *value != '\0') {
        // Compared without regard to case: with Doc in the cache, reading DOC leaves Doc in place.
        std::string upperValue = value;
        std::string upperCache = fileTypeCache;
        base::ansi_upper(upperValue);
        base::ansi_upper(upperCache);
        if (fileTypeCache.empty() || upperValue != upperCache)
            fileTypeCache = value;
    } else {
        fileTypeCache = "*";
    }
    str_free(&value);
    return fileTypeCache;
}

bool VTL_DB_WD::isLocked() {
    LONG rights = 0;
    return recordBuffer != nullptr && SUCCEEDED(recordBuffer->get_ElementRights(&rights)) &&
           (rights & kLockRight) != 0;
}

bool VTL_DB_WD::isLockedByMe() {
    if (!isLocked() || user == nullptr)
        return false;
    std::string userId = user->GetEnvironment().get("USERID").value_or("");
    // A blank user id must stop here, or it would equal the empty owner text of a record without
    // an owner.
    if (empty(userId.c_str()))
        return false;
    char* owner = getFieldValueAt(getFieldNo("OWNER"));
    std::string ownerText;
    if (owner != nullptr) {
        // getFieldValueAt pads to the field's width, so the blanks must go before the comparison.
        trim(owner, owner);
        ownerText = owner;
        str_free(&owner);
    }
    base::ansi_upper(userId);
    base::ansi_upper(ownerText);
    return ownerText == userId;
}

int VTL_DB_WD::getTypeRights() {
    // Rights on entity types come from the session's object model; without one there are none.
    ITypeModel* objectModel = getTypeModel();
    if (objectModel == nullptr)
        return 0;
    char* entityType = getEntityType();
    const int rights = objectModel->GetElementTypeRights(entityType);
    // getEntityType handed over a heap text, which is needed only for the call above.
    str_free(&entityType);
    return rights;
}

int VTL_DB_WD::getElementRights() {
    LONG rights = 0;
    // Without a record nothing is locked: L of the type's rights is the right to lock.
    if (recordBuffer == nullptr || FAILED(recordBuffer->get_ElementRights(&rights)))
        return getTypeRights() & ~kLockRight;
    return rights;
}

// 1 only when all wanted bits are held: with 0x05 held, wanting 0x04 gives 1, while wanting 0x06
// gives 0 because only 0x04 is common to both. Blank letters ask for nothing and give 1.
int VTL_DB_WD::hasTypeRights(const char* letters) {
    if (empty(letters))
        return 1;
    RightBits wanted;
    wanted.ParseLetters(letters);
    const auto held = static_cast<std::uint32_t>(getTypeRights());
    return (held & wanted.Granted()) == wanted.Granted() ? 1 : 0;
}

int VTL_DB_WD::hasElementRights(const char* letters) {
    if (empty(letters))
        return 1;
    RightBits wanted;
    wanted.ParseLetters(letters);
    // The record's own rights count here, so the answer can differ from hasTypeRights for the same
    // letters.
    const auto held = static_cast<std::uint32_t>(getElementRights());
    return (held & wanted.Granted()) == wanted.Granted() ? 1 : 0;
}

int VTL_DB_WD::checkCondition(const char* text) {
    return wd_checkcond(this, text);
}

char* VTL_DB_WD::expandVars(const char* text) {
    if (text == nullptr)
        return nullptr;
    if (user == nullptr)
        return str_dup(text);
    return str_dup(user->GetEnvironment().expand(text).c_str());
}

SubstitutionResult VTL_DB_WD::substitute(const char* text) {
    if (text == nullptr)
        return SubstitutionResult::Of(std::nullopt);
    if (user == nullptr)
        return SubstitutionResult::Of(std::string(text));
    // The context goes along, so the functions called from the text can work on its record and
    // folder.
    return user->SubstituteFunctions(this, text);
}

// Compiles the text to a tree, evaluates that against the context and reduces the value to its
// truth. Errors come back negative, so a caller that tests only for non-zero takes them as true.
int wd_checkcond(VTL_DB_WD* context, const char* text) {
    if (empty(text))
        return 0;
    char* copy = str_dup(text);
    if (copy == nullptr) {
        errplog(4000, "Out of Memory");
        return -1;
    }
    // Both start as null because the cleanup at the end runs on every path from here, including a
    // failed compile that leaves no value.
    ExprNode* tree = nullptr;
    ExprNode* value = nullptr;
    int result = expr_compile(copy, std::strlen(copy), &tree);
    if (result != 0) {
        errplog(4000, "SyntaxError:\"%s\"", copy);
        // The sign is forced: an error code of 3 or -3 becomes -3 and cannot be mistaken for the
        // truth value 1.
        result = -std::abs(result);
    } else if ((result = expr_eval(context, tree, &value)) != 0) {
        errplog(4000, "EvaluationError:\"%s\"", copy);
        result = -std::abs(result);
    } else {
        result = expr_truth(value);
    }
    expr_free(&value);
    expr_free(&tree);
    str_free(&copy);
    return result;
}
