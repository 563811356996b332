/*
 * Carries one status change from the argument words to the executed transition. The constructor
 * reads the words, SelectTarget settles on one entry of the list of targets, and Run executes that
 * entry, so SelectTarget has to come before Run. The chosen list index links the two. While the
 * change runs, the _ChangeStatus variables of the session's environment describe it; Run saves the
 * former values and the destructor puts them back. The nesting counter belongs to the caller and
 * is raised for the lifetime of the object.
 */
#include "functions/builtins/change_status_args.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/builtins/change_status_trace.h"
#include "functions/builtins/change_status_words.h"
#include "interfaces/session.h"
#include "jobs/status.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <vector>

namespace {

// The decimal number at the start of the text (after blanks); 0 for none.
std::int32_t NumberOf(const std::optional<std::string>& text) {
    return text ? bounded_atoi(text->c_str()) : 0;
}

// The text substituted for the context.
std::string Substituted(VTL_DB_WD* context, const std::string& text) {
    // A failed substitution counts as none and gives an empty text. The heap text is copied before
    // it is released, and the context must not be null.
    char* substituted = heap_text_failure_as_none(context->substitute(text.c_str()));
    std::string result = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    return result;
}

} // namespace

ChangeStatusArgs::ChangeStatusArgs(ISession& session, STATUS& status, VTL_DB_WD* context,
                                   const char* argument, const char* text, int& nesting)
    : m_list(context, status.GetConfig(), status.GetStatusKey(context)), m_context(context),
      m_question(text != nullptr ? text : ""), m_nesting(nesting), m_session(session),
      m_status(status) {
    ++m_nesting;
    const builtins::ChangeStatusWords words = builtins::ReadChangeStatusWords(argument);
    for (const std::string& word : words.unknown)
        errplog(3449, "ChangeStatus() unknown Argument \"%s\"", word.c_str());
    m_automatic = words.automatic;
    m_selectionOnly = words.selectionOnly;
    m_silent = words.silent;
    // The selection name takes precedence for the result, but only the uid name supplies a preset.
    // With uid name "X" alone, SelectTarget reads its preset from X_UID and later writes its
    // choice to the same variable.
    m_resultName = !words.selectionName.empty() ? words.selectionName : words.uidName;
    if (!words.uidName.empty())
        m_presetId = NumberOf(m_session.GetEnvironment().get((words.uidName + "_UID").c_str()));
    m_targetName = words.target.value_or("");
}

ChangeStatusArgs::~ChangeStatusArgs() {
    // Lowered first, so that the level written below is the outer one: a change at level 2 leaves
    // 1 behind.
    --m_nesting;
    // Without a save by Run the variables were not touched, and writing them here would replace
    // the outer change's values with empty ones.
    if (!m_saved)
        return;
    Put("_ChangeStatusID", m_savedId);
    Put("_ChangeStatusUID", std::to_string(m_savedUid));
    const char* name = m_status.GetStatusNameByKey(m_savedId.c_str());
    Put("_ChangeStatusDesc", name != nullptr ? name : "");
    Put("_ChangeStatusLevel", std::to_string(m_nesting));
}

void ChangeStatusArgs::Put(const std::string& name, const std::string& value) {
    const std::string statement = name + "=" + value;
    // The length tells where the name ends in the statement: "AB=5" is passed with 2.
    m_session.GetEnvironment().put(statement.c_str(), static_cast<int>(name.size()));
}

void ChangeStatusArgs::Show(const std::string& message) {
    m_session.InfoMessageF("%s", message.c_str());
}

// Gives 0 with a target chosen, -10 when there is none to choose, -20 when the question is
// cancelled, and -30 when a nested silent change does not find its preset.
int ChangeStatusArgs::SelectTarget() {
    const int count = m_list.Count();
    int result = 0;
    if (count == 0) {
        if (!m_silent) {
            const std::string message = Substituted(m_context, m_session.GetUtexText("QELS302"));
            if (!empty(message.c_str()))
                Show(message);
        }
        result = -10;
    } else if (const int preset =
                   m_presetId != 0 ? m_list.SeekById(static_cast<std::uint32_t>(m_presetId)) : -1;
               preset >= 0) {
        // A preset that is in the list wins over the target name and asks nothing.
        m_chosen = preset;
    } else if (m_presetId != 0 && m_nesting > 1 && m_silent) {
        result = -30;
    } else {
        int first = -1;
        m_matchCount = 0;
        if (!empty(m_targetName.c_str())) {
            for (int i = 0; i < count; ++i) {
                m_list.Seek(i);
                const char* key = m_list.GetTargetKey();
                // An entry without a key ends the search; later entries are not compared.
                if (empty(key))
                    break;
                // The target name is a case-sensitive prefix: "12" matches both "120" and "125".
                // Silent mode then takes the first of them; otherwise the user is asked, starting
                // at that entry.
                if (std::strncmp(key, m_targetName.c_str(), m_targetName.size()) == 0) {
                    if (first < 0)
                        first = i;
                    ++m_matchCount;
                }
            }
            if (m_matchCount == 0 && m_automatic)
                result = -10;
        } else if (count == 1 && m_automatic) {
            first = 0;
            m_matchCount = 1;
        }
        if (result == 0) {
            if (m_matchCount == 1 || (m_matchCount > 1 && m_silent)) {
                m_chosen = first;
            } else {
                // With no match the start is -1.
                const int answer = AskTarget(first);
                if (answer < 0)
                    result = -20;
                else
                    m_chosen = answer;
            }
        }
    }
    if (!m_resultName.empty()) {
        // The search and the question leave the list on another entry, so it is moved back before
        // key and id are read. The variables are written on failure too, as empty and 0, so that
        // no earlier choice remains in them.
        const bool chosen = m_chosen >= 0 && m_list.Seek(m_chosen) == m_chosen;
        Put(m_resultName, chosen ? m_list.GetTargetKey() : "");
        Put(m_resultName + "_UID", std::to_string(chosen ? m_list.GetId() : 0));
    }
    return result;
}

int ChangeStatusArgs::AskTarget(int start) {
    std::vector<std::string> items;
    for (int i = 0; i < m_list.Count(); ++i) {
        m_list.Seek(i);
        // Items keep the order of the list, so the answer serves directly as a list index.
        items.push_back(std::string(m_list.GetTargetKey()) + " " + m_list.GetName());
    }
    // Collected only once all items exist, because a growing vector moves its strings and would
    // leave earlier pointers dangling.
    std::vector<const char*> pointers;
    for (const std::string& item : items)
        pointers.push_back(item.c_str());
    const std::string question = Substituted(
        m_context, !empty(m_question.c_str()) ? m_question : m_session.GetUtexText("QELS304"));
    const std::string title = m_session.GetUtexText("QELS305");
    return m_session.UIChoice(pointers.data(), static_cast<int>(pointers.size()), title.c_str(),
                              question.c_str(), start);
}

int ChangeStatusArgs::Run() {
    if (m_chosen < 0)
        return -1;
    // Counted from 1, so the first entry gives 1 and not 0, the result that stands for success
    // after an execution.
    if (m_selectionOnly)
        return m_chosen + 1;
    QELENV& environment = m_session.GetEnvironment();
    // Read before the Put calls below overwrite them; m_saved then tells the destructor to
    // restore.
    m_savedId = environment.get("_ChangeStatusID").value_or("");
    m_savedUid = NumberOf(environment.get("_ChangeStatusUID"));
    m_saved = true;
    // Without a result name SelectTarget may leave the list elsewhere, and both GetId and
    // ExecuteCurrent work on the current entry.
    m_list.Seek(m_chosen);
    const std::string key = m_list.GetTargetKey();
    const char* name = m_status.GetStatusNameByKey(key.c_str());
    Put("_ChangeStatusID", key);
    Put("_ChangeStatusDesc", name != nullptr ? name : "");
    Put("_ChangeStatusUID", std::to_string(m_list.GetId()));
    Put("_ChangeStatusLevel", std::to_string(m_nesting));
    const int result = m_list.ExecuteCurrent(m_context);
    if (result != 0 && !m_silent) {
        const std::string errortext = environment.get("Errortext").value_or("");
        if (!empty(errortext.c_str())) {
            // This test bit adds the result number to the message, as in "Locked  (-5)".
            if ((m_session.GetTestMask() & 0x2) != 0)
                m_session.InfoMessageF("%s  (%d)", errortext.c_str(), result);
            else
                Show(errortext);
        }
    }
    builtins::TraceStatusChange(m_session, m_context, m_nesting, result, key.c_str());
    return result;
}
