/*
 * Shows the link table of a session and then tries three links between two drawings. LinkThrough
 * puts one record into a context and passes the other's key as text, so each attempt differs only
 * in its two records. The attempts build on each other: the last is a cycle only because the first
 * has been stored. ShowLinkRows finally reads the stored rows back from XREF_ELEMENT.
 */
#include "client/demo_links.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/link_element.h"
#include "jobs/link_table.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A line of the link table's dump without the blanks that pad the names in its quotes.
std::string WithoutPaddingInQuotes(const std::string& line) {
    std::string shown;
    bool quoted = false;
    for (const char c : line) {
        // Trimming waits for the closing quote, when the text collected so far ends with the
        // quoted name. For example "ITEM   " becomes "ITEM", and a name of blanks alone becomes ""
        // because the opening quote stops the trimming. Blanks outside quotes are kept.
        if (c == '"') {
            if (quoted)
                shown.resize(WithoutTrailingBlanks(shown).size());
            quoted = !quoted;
        }
        shown += c;
    }
    return shown;
}

// The link table's dump, a line at a time.
void ShowLinkTable(CVANTRELUser& session) {
    char* text = nullptr;
    size_t size = 0;
    // Dump writes to a FILE, so a memory stream collects its output. The text and size are
    // dependable only after fclose, and the buffer then belongs to this function, which has to
    // free it.
    std::FILE* memory = open_memstream(&text, &size);
    if (memory == nullptr)
        return;
    session.GetLinkElement().GetLinkTable()->Dump(memory);
    std::fclose(memory);
    // The copy has to be made before the buffer is freed.
    const std::string dump(text, size);
    std::free(text);
    PrintLine("the link table (LinkTable::Dump):");
    for (size_t start = 0, end; start < dump.size(); start = end + 1) {
        end = dump.find('\n', start);
        PrintLine(" " + WithoutPaddingInQuotes(dump.substr(start, end - start)));
    }
}

std::string KeyOf(IRecordBuffer* record) {
    CComBSTR key;
    // Substitution gives the key as text, whatever type the field has, ready to be put into an
    // argument.
    record->Substitute(CComBSTR(u"#(QELKEY)"), &key);
    return key.ToAnsi();
}

// "___LinkElement" with the record as the context's and the other's key as its argument.
void LinkThrough(CVANTRELUser& session, IRecordBuffer* record, const std::string& name,
                 IRecordBuffer* other, const std::string& otherName, const char* what) {
    VTL_DB_WD context;
    context.setCU(&session);
    context.setIRecordBuffer(record);
    // A key of 17, for example, gives the argument QELKEY=17.
    const std::string argument = "QELKEY=" + KeyOf(other);
    const int result =
        session.CallInternalFunction(&context, "___LinkElement", argument.c_str(), nullptr);
    PrintLine("\"" + name + "\": ___LinkElement " + argument + " (\"" + otherName + "\") -> " +
              std::to_string(result) + "  " + what);
}

void ShowLinkRows(CVANTRELUser& session) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    // Each call needs the object that the one before it produced, and the chain stops at the first
    // failure. Nothing is printed in that case, not even the count.
    if (FAILED(session.GetFolder(CComBSTR(u"XREF_ELEMENT"), &folder)) ||
        FAILED(folder->CreateSelection(&selection)) ||
        FAILED(selection->And(CComBSTR(u"OWNER = 'demo'"))) || FAILED(selection->DoUpdate()) ||
        FAILED(selection->get_Count(&count)))
        return;
    PrintLine("XREF_ELEMENT holds " + std::to_string(count) + " row(s) of the demo user:");
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IRecordBuffer> row;
        CComBSTR text;
        // The adjacent literals form one template. The outer parentheses around OWNER_GROUP are
        // plain text and appear in the output.
        if (SUCCEEDED(selection->GetRecordAt(i, &row)) &&
            SUCCEEDED(row->Substitute(CComBSTR(u"  parent #(PARENT_QELKEY), child #(CHILD_QELKEY), "
                                               u"#(RELATIONSHIP_ID), owner #(OWNER) "
                                               u"(#(OWNER_GROUP))"),
                                      &text)))
            PrintLine(text.ToAnsi());
    }
}

} // namespace

void ShowElementLinks() {
    PrintSection("Element links");
    const auto made = MakeDemoDatabase("demo-links", false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    ShowLinkTable(*session);
    const CComPtr<IRecordBuffer> first = DemoElement(*session, "Link demo 1");
    const CComPtr<IRecordBuffer> second = DemoElement(*session, "Link demo 2");
    if (first == nullptr || second == nullptr)
        return PrintDemoFailure("the demo's drawings cannot be read (see errlog.err)");
    LinkThrough(*session, first, "Link demo 1", second, "Link demo 2", "linked below it");
    LinkThrough(*session, first, "Link demo 1", first, "Link demo 1", "not with itself");
    // This is the first link reversed: with the second drawing already below the first, the first
    // would come to lie below itself.
    LinkThrough(*session, second, "Link demo 2", first, "Link demo 1",
                "refused: it would be its own ancestor");
    // Reading the rows after all three attempts shows what they left in the table, since a refused
    // link that had been stored would appear as a further row.
    ShowLinkRows(*session);
}
