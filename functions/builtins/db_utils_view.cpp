// The view holder of "___DBUtils" and its operations on the calling view.
#include "functions/builtins/db_utils_view.h"

#include "interfaces/session.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"

#include <string_view>

namespace {

// The notification that a view's or the client's data all changed.
constexpr LONG kNotifyAllChanged = 10;

} // namespace

// Both members are set to null or a checked pointer first, so the early return leaves a holder the
// destructor can handle.
DBUtilsView::DBUtilsView(VTL_DB_WD* context) : m_context(as_vtl_db_wd(context)), m_view(nullptr) {
    if (m_context == nullptr)
        return;
    m_context->AddRef();
    // The view gets a reference of its own, so it outlives a change of the context's view during
    // the action.
    m_view = m_context->getIView();
    if (m_view != nullptr)
        m_view->AddRef();
}

DBUtilsView::~DBUtilsView() {
    // Released in the reverse order of taking, the view before the context it came from.
    if (m_view != nullptr)
        m_view->Release();
    if (m_context != nullptr)
        m_context->Release();
}

int DBUtilsView::Run(Operation operation) {
    constexpr int kNotDone = -1;
    if (m_view == nullptr)
        return kNotDone;
    // Read once, before any call on the view, so the check and the operation use the same record
    // id.
    const LONG recordId = m_context->getRecId();
    switch (operation) {
    case Operation::ClearMarksAndFocus:
    case Operation::Mark:
    case Operation::Unmark:
    case Operation::ToggleMark:
        // Refused before the view is touched: otherwise ClearMarksAndFocus would drop the marks
        // and then have no record to focus.
        if (recordId == 0)
            return kNotDone;
        break;
    default:
        break;
    }
    switch (operation) {
    case Operation::ClearMarksAndFocus:
        m_view->SelectNone();
        m_view->Focus(recordId);
        break;
    case Operation::MarkAll:
        m_view->SelectAll();
        break;
    case Operation::InvertMarks:
        m_view->SelectInvert();
        break;
    case Operation::Mark:
        m_view->SelectSet(recordId);
        break;
    case Operation::Unmark:
        m_view->SelectRemove(recordId);
        break;
    case Operation::ToggleMark:
        m_view->SelectToggle(recordId);
        break;
    case Operation::Refresh:
        m_view->DoRefresh();
        break;
    case Operation::Regenerate:
        // The client's view reads and answers for its own records; the function only asks it.
        (void)m_view->DoUpdate();
        break;
    case Operation::RegenerateAll:
        // Goes to the session, not to the held view; without a session nothing is sent and the
        // result is still 0.
        if (ISession* session = m_context->getCU())
            session->UINotifyAction(kNotifyAllChanged, CComBSTR(u""), 0);
        break;
    case Operation::Invalidate:
        // The text names the context's folder; the temporary string lives until the call returns.
        m_view->NotifyAction(kNotifyAllChanged,
                             CComBSTR(std::string_view(m_context->getFolderName())), 0);
        break;
    }
    return 0;
}
