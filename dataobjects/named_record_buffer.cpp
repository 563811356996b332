// The registry of named record buffers and its entries: making, finding and deleting names, and
// the operations that pass a record on or change the entry's record, view or values.
#include "dataobjects/named_record_buffer.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_variant.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <utility>

namespace {

// The test-mask bits under which the registry traces its work.
constexpr int kTraceBits = 0x2C;

// The process's counter of generated names: sessions on several threads draw from it.
std::atomic<unsigned> g_generatedNames{0};

// Upper-cases a copy, so that "Abc" and "ABC" meet under the one map key "ABC". The name must not
// be null, since a std::string cannot be built from a null pointer; the callers here test it with
// empty() first.
std::string Key(const char* name) {
    std::string key = name;
    base::ansi_upper(key);
    return key;
}

// The item that the field text of SetValues addresses in the record.
CComVariant FieldItem(IRecordBuffer* record, const char* field) {
    // The cast matters for letters above 127: isdigit is undefined for a negative char value.
    if (std::isdigit(static_cast<unsigned char>(field[0]))) {
        LONG count = 0;
        // The number is compared as a long long before it is narrowed, so a huge index cannot wrap
        // round into a valid one. With 10 fields "3" gives item 3 and "12" gives the empty item.
        // Parsing stops at the first non-digit, so "3abc" also means field 3.
        const long long index = std::strtoll(field, nullptr, 10);
        if (SUCCEEDED(record->get_FieldCount(&count)) && index < count)
            return CComVariant(static_cast<LONG>(index));
        return CComVariant(); // no field: the record refuses it
    }
    constexpr std::size_t kSymbolLength = 6;
    // Worked example: "symbol :Owner " matches without regard to case, the blank before the colon
    // is skipped, the trailing blank is cut, and the item is "..Owner". Blanks directly after the
    // separator stay in the name.
    if (strncasecmp(field, "Symbol", kSymbolLength) == 0) {
        const char* separator = field + kSymbolLength;
        while (*separator == ' ')
            ++separator;
        // Without a separator, as in "SymbolText", or with only blanks after it, the text falls
        // through and is used unchanged as a field name.
        if (*separator == ':' || *separator == '.') {
            std::string name = separator + 1;
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (!name.empty())
                return CComVariant(std::string_view(".." + name));
        }
    }
    return CComVariant(std::string_view(field));
}

} // namespace

NamedRecordBufferEntry::NamedRecordBufferEntry(CComPtr<IRecordBuffer> record, std::string name)
    : m_current(std::move(record)), m_name(std::move(name)) {}

NamedRecordBufferEntry::~NamedRecordBufferEntry() {
    Pop();
}

void NamedRecordBufferEntry::Push(IRecordBuffer* record) {
    // Tested before Pop, so that a null record leaves an earlier Push in force.
    if (record == nullptr)
        return;
    // Keeps the original record in m_saved however many pushes follow. With A current, Push(B)
    // saves A; Push(C) first brings A back and lets B go, then saves A again, so one Pop returns
    // to A. Without this line B would be saved and A lost.
    Pop();
    m_saved = std::move(m_current);
    m_current = record;
}

void NamedRecordBufferEntry::Pop() {
    // The move empties m_saved, so a second Pop in a row changes nothing.
    if (m_saved != nullptr)
        m_current = std::move(m_saved);
}

void NamedRecordBufferEntry::ClearValues() {
    LONG count = 0;
    if (m_current == nullptr || FAILED(m_current->get_FieldCount(&count)))
        return;
    // The result of each SetValue is passed over, so one field that refuses the empty value does
    // not stop the rest. A count of 0 runs no step.
    for (LONG i = count - 1; i >= 0; --i)
        m_current->SetValue(CComVariant(i), CComVariant());
}

void NamedRecordBufferEntry::SetValues(const char* field, const char* value) {
    if (empty(field) || m_current == nullptr)
        return;
    const CComVariant text = empty(value) ? CComVariant() : CComVariant(std::string_view(value));
    m_current->SetValue(FieldItem(m_current, field), text);
}

std::optional<std::string> NamedRecordBufferEntry::GetValueText(ISession* session,
                                                                const char* field) const {
    if (empty(field) || m_current == nullptr)
        return std::nullopt;
    // The field number and the value are both looked up through a short-lived script context,
    // which needs the session and the record set first. KeyGen compares its new values with the
    // text returned here.
    VTL_DB_WD context;
    context.setCU(session);
    context.setIRecordBuffer(m_current);
    return take_heap_text(context.getFieldValueAt(context.getFieldNo(field)));
}

NamedRecordBuffer::NamedRecordBuffer(ISession* session) : m_session(session) {}

NamedRecordBuffer::~NamedRecordBuffer() {
    // Done while the members still exist, because releasing a record may call back into this
    // registry.
    DeleteAll();
}

bool NamedRecordBuffer::Traced() const {
    // Every bit of the mask must be set: a test mask of 0x3C traces, 0x0C does not, as it lacks
    // 0x20.
    return m_session != nullptr && (m_session->GetTestMask() & kTraceBits) == kTraceBits;
}

int NamedRecordBuffer::RecordBuffer_Create(IVantrelFolder* folder, const char* name) {
    int result = -1;
    if (!empty(name) && folder != nullptr) {
        const std::string key = Key(name);
        // The old entry goes before the new record is asked for, so pointers got earlier from Find
        // or GetName for this name end here, even when the creation then fails.
        m_entries.erase(key);
        CComPtr<IRecordBuffer> record;
        if (SUCCEEDED(folder->CreateBuffer(&record)) && record != nullptr) {
            // An entry is made only around a record that exists, and Push and Duplicate put in
            // none that is null. The other methods rely on this when they use GetCurrent()
            // untested.
            m_entries[key] = std::make_unique<NamedRecordBufferEntry>(std::move(record), name);
            result = 0;
        }
    }
    if (Traced())
        errplog(3651, "RecordBuffer_Create(): Name=%s -> ret=%d ", empty(name) ? "" : name, result);
    return result;
}

const char* NamedRecordBuffer::CreateUnique(IVantrelFolder* folder) {
    // Room enough: 10 characters of prefix, up to 8 hexadecimal digits and the closing NUL make
    // 19.
    char name[32];
    do {
        // The counter is raised before use, so the first name is "___RECORD_1" and the 26th
        // "___RECORD_1a". The loop passes over a number whose name a caller has already chosen, in
        // either case of letters.
        std::snprintf(name, sizeof name, "___RECORD_%x", ++g_generatedNames);
    } while (Find(name) != nullptr);
    if (RecordBuffer_Create(folder, name) != 0)
        return nullptr;
    // Points into the entry's own string, as the local buffer ends with this call.
    return Find(name)->GetName().c_str();
}

int NamedRecordBuffer::Destroy(const char* name) {
    if (empty(name))
        return 2;
    // The map's erase gives the number of entries removed, which is 1 or 0 here.
    return m_entries.erase(Key(name)) != 0 ? 0 : -2;
}

NamedRecordBufferEntry* NamedRecordBuffer::Find(const char* name) {
    if (m_entries.empty() || empty(name))
        return nullptr;
    const auto found = m_entries.find(Key(name));
    // The registry keeps ownership. Adding other names does not move the entry, but destroying or
    // recreating this one ends the pointer.
    return found != m_entries.end() ? found->second.get() : nullptr;
}

int NamedRecordBuffer::Get(const char* name, IRecordBuffer** record) {
    if (record == nullptr)
        return -1;
    *record = nullptr;
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    *record = entry->GetCurrent();
    (*record)->AddRef();
    return 0;
}

int NamedRecordBuffer::Merge(const char* name, IRecordBuffer* source) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || source == nullptr)
        return -1;
    return entry->GetCurrent()->Merge(source);
}

int NamedRecordBuffer::Load(const char* name, IRecordBuffer* source) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || source == nullptr)
        return -1;
    // Sets Load apart from Merge: values the record held before cannot remain beside those of the
    // source.
    entry->ClearValues();
    return entry->GetCurrent()->Merge(source);
}

int NamedRecordBuffer::Duplicate(const char* name, IRecordBuffer* source) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || source == nullptr)
        return -1;
    CComPtr<IRecordBuffer> copy;
    // The copy is finished before the entry is touched, so a failure leaves the entry's record as
    // it was. Success codes other than S_OK count as failures too.
    if (source->Duplicate(&copy) != S_OK || copy == nullptr)
        return -2;
    // Replaces only the current record. One set aside by Push stays saved, and a later Pop returns
    // to it and drops this copy.
    entry->Replace(copy);
    return 0;
}

int NamedRecordBuffer::Init(const char* name) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    entry->ClearValues();
    return 0;
}

int NamedRecordBuffer::Set(const char* name, const char* field, const char* value) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr || empty(field))
        return -1;
    entry->SetValues(field, value);
    return 0;
}

int NamedRecordBuffer::Update(const char* name) {
    NamedRecordBufferEntry* entry = Find(name);
    return entry != nullptr ? entry->GetCurrent()->Update() : -1;
}

int NamedRecordBuffer::Push(const char* name, IRecordBuffer* record) {
    NamedRecordBufferEntry* entry = Find(name);
    // The name is checked first, so an unknown name with a null record gives -1, not 1.
    if (entry == nullptr)
        return -1;
    if (record == nullptr)
        return 1;
    entry->Push(record);
    return 0;
}

int NamedRecordBuffer::Pop(const char* name) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    entry->Pop();
    return 0;
}

int NamedRecordBuffer::SetView(const char* name, IViewBase* view) {
    NamedRecordBufferEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    entry->SetView(view);
    return 0;
}

bool NamedRecordBuffer::ForExport(const char* name, IRecordBuffer*& record,
                                  IExportXmlDoc*& document) {
    // Both pointers are lent without a reference of their own and are set on every path, to null
    // where there is nothing.
    NamedRecordBufferEntry* entry = Find(name);
    record = entry != nullptr ? entry->GetCurrent() : nullptr;
    document = m_session != nullptr ? m_session->GetExportXmlDoc() : nullptr;
    return record != nullptr && document != nullptr;
}

int NamedRecordBuffer::WriteXml(const char* name, const IExportXmlDoc::ExtraFields& extra) {
    IRecordBuffer* record = nullptr;
    IExportXmlDoc* document = nullptr;
    if (!ForExport(name, record, document))
        return -1;
    return document->AddrecordBuffer(record, extra) ? 0 : -1;
}

int NamedRecordBuffer::WriteXmlBase(const char* name, const IExportXmlDoc::ExtraFields& extra) {
    IRecordBuffer* record = nullptr;
    IExportXmlDoc* document = nullptr;
    if (!ForExport(name, record, document))
        return -1;
    return document->AddRecordBufferBase(record, extra) ? 0 : -1;
}

void NamedRecordBuffer::DeleteAll() {
    // The entries go outside the map: releasing a record may reach back into the session.
    std::map<std::string, std::unique_ptr<NamedRecordBufferEntry>> entries;
    // While the records are released at the end of the scope, m_entries is already empty, so a
    // call that comes back finds no name instead of a half-destroyed entry.
    entries.swap(m_entries);
}
