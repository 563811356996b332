/*
 * Turns the remainder of a database or configuration id into one text with a line per value. Both
 * builders split the remainder first and give nothing when it is malformed. The database builder
 * then finds the source folder, asks that folder's cache, and only on a miss runs a selection and
 * stores the outcome there. The configuration builder walks down from a keyword's component and
 * collects one attribute from the children of the component it ends at.
 */
#include "dataobjects/text_list_queries.h"

#include "base/error_log.h"
#include "dataobjects/folder_by_name.h"
#include "dataobjects/text_list_id.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

#include <algorithm>
#include <string_view>

namespace dataobjects {

namespace {

// The test-mask bits under which text lists are traced.
constexpr int kTraceBits = 0x2F;

// What a criterion holds when it brings its own order, which a list without substitution takes
// from its expression instead.
constexpr std::string_view kOrderBy = " ORDER BY ";

// The list of the values of the expression over the selection, in its order; a position that
// cannot be read is reported (2033) and left out.
std::string ReadValues(IVantrelSelection& selection, LONG count, const std::string& expression,
                       bool substituted, const std::string& report, int& entries) {
    // With substitution the expression is expanded against the record at each position. Without it
    // the expression is not used here: the caller has made it the sort field, so the sort value is
    // the wanted value. Each value ends with a line feed, the last one too, so no values give an
    // empty text.
    std::string list;
    const CComBSTR text{std::string_view(expression)};
    for (LONG position = 0; position < count; ++position) {
        CComBSTR value;
        bool read = false;
        if (substituted) {
            CComPtr<IRecordBuffer> record;
            read = SUCCEEDED(selection.GetRecordAt(position, &record)) && record != nullptr &&
                   SUCCEEDED(record->Substitute(text, &value));
        } else {
            read = SUCCEEDED(selection.GetSortValueAt(position, &value));
        }
        if (!read) {
            errplog(2033, "%s", report.c_str());
            continue;
        }
        list += value.ToAnsi() + "\n";
        ++entries;
    }
    return list;
}

} // namespace

bool TextListTraced(ISession* session) {
    // A part of the bits is not enough: a mask of 0x0F gives 0x0F here, not 0x2F, and nothing is
    // traced.
    return session != nullptr && (session->GetTestMask() & kTraceBits) == kTraceBits;
}

std::optional<TextList> BuildDatabaseTextList(CVantrelFolder& folder, const std::string& id,
                                              const std::string& rest) {
    const std::optional<TextListIdParts> parts = SplitTextListIdParts(rest);
    if (!parts)
        return std::nullopt;
    ISession* session = folder.GetUser();
    const std::string self = folder.GetNameRef().ToAnsi();
    const std::string& named = parts->first;
    CComPtr<IVantrelFolder> source;
    if (session == nullptr || FAILED(GetFolderA(session, named, &source)) || source == nullptr) {
        errplog(2032, "%s:Cannot retrieve Folder \"%s\", error in GetTextListFromID(\"%s\",...)",
                self.c_str(), named.c_str(), id.c_str());
        return std::nullopt;
    }
    // The list lives in the cache of the folder it reads, so that every folder finds it there
    // and the data sync of that folder drops it.
    CVantrelFolder* object = CVantrelFolder::FromInterface(source);
    std::string list;
    // The folder has to be resolved before this lookup, since the cache belongs to it. The false
    // tells the asking folder to keep no copy, which the source folder's data sync would not
    // reach.
    if (object != nullptr && object->GetTextListCache().Get(id, list))
        return TextList{list, false};

    const std::string& expression = parts->second;
    // One of these characters anywhere makes the expression a text to expand for each record;
    // otherwise it is taken as a field to sort by and read.
    const bool substituted = expression.find_first_of("@#$") != std::string::npos;
    std::string criterion = parts->rest;
    if (!substituted) {
        // A criterion "A=1 ORDER BY B" goes on as "A=1".
        const std::size_t orderBy = criterion.find(kOrderBy);
        if (orderBy != std::string::npos) {
            errplog(2034,
                    "%s:no ORDER BY allowed in textlistid without ## Variables, error in "
                    "GetTextListFromID(\"%s\",...)",
                    self.c_str(), named.c_str());
            // The expression is the sort field: a second order would make the query fail.
            criterion.erase(orderBy);
        }
    }
    const std::string failure = self + ":Cannot get out data of Folder \"" + named +
                                "\", error in GetTextListFromID(\"" + id + "\",...)";
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    // Each step runs only if the ones before it succeeded, and the count is read after the update
    // that runs the query. An empty criterion adds no condition, so the list then covers the whole
    // selection of the folder.
    bool made = SUCCEEDED(source->CreateSelection(&selection)) && selection != nullptr;
    made = made &&
           (criterion.empty() || SUCCEEDED(selection->And(CComBSTR(std::string_view(criterion)))));
    if (!substituted)
        made = made && SUCCEEDED(selection->SetSortFields(CComBSTR(std::string_view(expression)),
                                                          CComBSTR(u"ASC")));
    made = made && SUCCEEDED(selection->DoUpdate()) && SUCCEEDED(selection->get_Count(&count));
    if (!made) {
        errplog(2032, "%s", failure.c_str());
        return std::nullopt;
    }
    int entries = 0;
    list = ReadValues(*selection, count, expression, substituted, failure, entries);
    // A failed selection has returned above without storing anything, so the next request queries
    // again. A list with some unreadable positions is stored as it is.
    if (object != nullptr)
        object->GetTextListCache().Put(id, list);
    if (TextListTraced(session))
        errplog(2502, "Selection with id %s found %d entries in database table.", id.c_str(),
                entries);
    return TextList{list, false};
}

std::optional<TextList> BuildConfigurationTextList(CVantrelFolder& folder, const std::string& id,
                                                   const std::string& rest) {
    const std::optional<TextListIdParts> parts = SplitTextListIdParts(rest);
    if (!parts)
        return std::nullopt;
    ISession* session = folder.GetUser();
    const std::string self = folder.GetNameRef().ToAnsi();
    // Without a session there is no component either, and both cases end in the same message.
    CComPtr<IConfigurationComponent> component =
        session != nullptr ? session->GetConfigComponent(parts->first.c_str()) : nullptr;
    if (component == nullptr) {
        errplog(2032,
                "%s:Cannot get out Configuration Keyword \"%s\" unknown, allowed are "
                "VIEW_DEFINITION, FOLDER, FOLDER_STRUCTURE, FILE_TYPE, FILE_TYPE_STRUCTURE, "
                "ENTITY_TYPE, ENTITY_TYPE_STRUCTURE, APPLICATION_TYPE, "
                "APPLICATION_TYPE_STRUCTURE, STATUS",
                self.c_str(), parts->first.c_str());
        // Unlike the empty result for a malformed remainder, this is a list: the id does not fall
        // back to a selection file. It is marked as not to be kept, so a later request tries
        // again.
        return TextList{"\n\n", false};
    }
    // The path's parts lead down, up to the first empty one; the list is made from the last
    // component reached.
    const std::string& path = parts->second;
    // For "A\B" the first round takes "A" (start 0, end 1) and the second "B" (start 2, end 3);
    // start then becomes 4 and ends the loop. The minimum turns a missing "\" into the end of the
    // path.
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty())
            break;
        CComPtr<IConfigurationComponent> child;
        if (FAILED(component->GetChildComponent(CComVariant(std::string_view(part)), VARIANT_FALSE,
                                                &child)) ||
            child == nullptr) {
            errplog(2033, "%s:Cannot get out Subcomponent \"%s\"!", self.c_str(), part.c_str());
            // The component reached so far still supplies the list, so a wrong last part lists the
            // children of its parent.
            break;
        }
        component = child;
        start = end + 1;
    }
    CComPtr<IConfigurationComponentIterator> children;
    if (FAILED(component->GetComponentIterator(VARIANT_FALSE, &children)) || children == nullptr ||
        FAILED(children->Reset())) {
        CComBSTR name;
        component->get_Name(&name);
        errplog(2034, "%s:Cannot get out Subcomponents out of component \"%s\"!", self.c_str(),
                name.ToAnsi().c_str());
        return TextList{"\n\n", false};
    }
    const CComBSTR attribute{std::string_view(parts->rest)};
    std::string list;
    int entries = 0;
    // The iterator stands on the first child after Reset, so each round reads before it moves on.
    // A child whose attribute cannot be read adds no line and is not counted.
    for (;;) {
        CComPtr<IConfigurationComponent> child;
        if (FAILED(children->get_Component(&child)) || child == nullptr)
            break;
        CComBSTR value;
        if (SUCCEEDED(child->GetAttribute(attribute, VARIANT_FALSE, &value))) {
            list += value.ToAnsi() + "\n";
            ++entries;
        }
        if (FAILED(children->Next()))
            break;
    }
    if (TextListTraced(session))
        errplog(2503, "Selection with id %s found %d entries in configuration.", id.c_str(),
                entries);
    // No other folder holds this list, so the asking folder is told to keep it.
    return TextList{list, true};
}

} // namespace dataobjects
