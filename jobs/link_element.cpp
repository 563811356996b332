/*
 * Finds the relationship definitions that fit the entity types of two elements and hands the
 * chosen one to CreateLink. The lookups read the entity types first and ask GetLinkTable only
 * afterwards, so a missing record ends the call before any table is read. The table is created at
 * the first need and shared by the methods here. GetRelationshipId hands out texts that live
 * inside it, which is why a replaced table is set aside and not destroyed. Dump prints that same
 * table through WriteDump, to a given stream or by way of memory to a file.
 */
#include "jobs/link_element.h"

#include "base/error_log.h"
#include "base/memory_stream.h"
#include "interfaces/record_buffer_interface.h"
#include "jobs/link_table.h"
#include "jobs/wide_text_case.h"
#include "platform/com/com_bstr.h"
#include "platform/os/file_writer.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kDumpFile = "linkEle.dmp";

// Whether the list holds the id as one of its blank-separated words.
bool ListHolds(std::u16string_view list, std::u16string_view id) {
    // A hit inside a longer word does not count, so the search resumes one character further on.
    // For "AB" in "ABC AB" the hit at 0 fails because C follows it; the hit at 4 has a blank
    // before it and the list's end behind it. Case matters here.
    for (size_t at = list.find(id); at != std::u16string_view::npos; at = list.find(id, at + 1)) {
        const size_t end = at + id.size();
        if ((at == 0 || list[at - 1] == u' ') && (end == list.size() || list[end] == u' '))
            return true;
    }
    return false;
}

} // namespace

LinkElement::LinkElement(ISession* session) : m_session(session) {}

// Defined here, where LinkTable is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete it.
LinkElement::~LinkElement() = default;

LinkTable* LinkElement::GetLinkTable() {
    // Read once per session: relationship types added later in the session are not seen. A
    // table whose read failed is read again at the next need; it is kept until the session ends,
    // as a caller may still hold it.
    if (m_linkTable && !m_linkTable->IsRead())
        m_unreadLinkTables.push_back(std::move(m_linkTable));
    if (!m_linkTable)
        m_linkTable = std::make_unique<LinkTable>(m_session);
    return m_linkTable.get();
}

// A null record, a failed read and an empty type all give the same empty result, so callers need a
// single test.
std::optional<std::u16string> LinkElement::EntityType(IRecordBuffer* record) {
    if (record == nullptr)
        return std::nullopt;
    CComBSTR type;
    if (FAILED(record->get_EntityType(&type)) || type.Length() == 0)
        return std::nullopt;
    return std::u16string(type.m_str, type.Length());
}

int LinkElement::CountRelationships(IRecordBuffer* record, const WCHAR* childType) {
    const std::optional<std::u16string> type = EntityType(record);
    if (!type || childType == nullptr)
        return 0;
    return GetLinkTable()->CountMatches(type->c_str(), childType);
}

const WCHAR* LinkElement::GetRelationshipId(IRecordBuffer* record, const WCHAR* childType,
                                            int index) {
    const std::optional<std::u16string> type = EntityType(record);
    if (!type || childType == nullptr)
        return nullptr;
    return GetLinkTable()->GetMatchId(type->c_str(), childType, index);
}

std::optional<std::u16string> LinkElement::GetRelationshipIds(IRecordBuffer* record,
                                                              const WCHAR* childType) {
    const std::optional<std::u16string> type = EntityType(record);
    if (!type || childType == nullptr)
        return std::nullopt;
    // One reference serves the whole loop, so each index refers to the same table even if that
    // table's read had failed.
    const LinkTable& table = *GetLinkTable();
    std::optional<std::u16string> ids;
    for (int index = 0;; ++index) {
        const RelationshipTypeEntry* entry = table.FindMatch(type->c_str(), childType, index);
        if (entry == nullptr)
            break;
        const std::u16string_view id = entry->id.get();
        // Example: fitting entries A (derived), B (exact), C (derived) and D (exact) give "A",
        // then "B A", "B A C" and at last "D B A C". A repeated id is dropped before its distance
        // is looked at, so an exact entry does not move an id that a derived one already put in
        // the list.
        if (!ids)
            ids.emplace(id);
        else if (ListHolds(*ids, id))
            continue;
        else if (table.MatchDistance(*entry, type->c_str(), childType) == 0)
            ids->insert(0, std::u16string(id) + u' ');
        else
            ids->append(u" ").append(id);
    }
    return ids;
}

int LinkElement::Link(IRecordBuffer* first, IRecordBuffer* second, const LinkOptions& options) {
    const std::optional<std::u16string> firstType = EntityType(first);
    const std::optional<std::u16string> secondType = EntityType(second);
    if (!firstType || !secondType)
        return kMissing;
    const LinkTable& table = *GetLinkTable();
    const int count = table.CountMatches(firstType->c_str(), secondType->c_str());
    if (count == 0)
        return kNoRelationship;
    // Distance plays no part in the count: one exact and one derived entry make 2, and the call is
    // refused although one fits better. LinkById can still choose between them by id.
    if (count > 1)
        return kSeveralRelationships;
    // The count of 1 guarantees that index 0 finds an entry, so the result can be dereferenced
    // without a test; both calls must use the same table and types.
    return CreateLink(first, second, *table.FindMatch(firstType->c_str(), secondType->c_str(), 0),
                      options);
}

int LinkElement::LinkById(IRecordBuffer* first, IRecordBuffer* second, const WCHAR* id,
                          const LinkOptions& options) {
    const std::optional<std::u16string> firstType = EntityType(first);
    const std::optional<std::u16string> secondType = EntityType(second);
    if (!firstType || !secondType || id == nullptr)
        return kMissing;
    const LinkTable& table = *GetLinkTable();
    for (int index = 0;; ++index) {
        const RelationshipTypeEntry* entry =
            table.FindMatch(firstType->c_str(), secondType->c_str(), index);
        if (entry == nullptr)
            return kNoRelationship;
        // Only fitting entries are compared, so an id that exists in the table but belongs to
        // other entity types ends in kNoRelationship.
        if (jobs::EqualNoCase(entry->id.get(), id))
            return CreateLink(first, second, *entry, options);
    }
}

void LinkElement::WriteDump(std::FILE* stream) {
    const std::time_t now = std::time(nullptr);
    // ctime_r needs room for at least 26 characters. Its text already ends in a line feed, so the
    // one written after it makes the empty line.
    char time[64] = {};
    if (ctime_r(&now, time) != nullptr)
        std::fputs(time, stream);
    std::fputs("\n", stream);
    GetLinkTable()->Dump(stream);
}

void LinkElement::Dump(std::FILE* stream) {
    if (stream != nullptr) {
        WriteDump(stream);
        return;
    }
    // Written into memory first, then as a text file: every line feed as CR LF.
    MemoryStream memory;
    // WriteDump passes its stream straight to fputs, so it must not be called with null.
    if (memory.get() != nullptr)
        WriteDump(memory.get());
    const std::optional<std::string_view> text = memory.Text();
    std::string lines;
    for (const char c : text.value_or(std::string_view())) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    // Without a text from memory the file is left untouched and ENOMEM is reported through the
    // same log line as a failed write.
    const int error =
        text ? platform::os::ReplaceFileContents(kDumpFile, lines, platform::os::Flush::No)
             : ENOMEM;
    if (error != 0)
        errplog(4000, "LinkElement::Dump: cannot open \"%s\": %s", kDumpFile, std::strerror(error));
}
