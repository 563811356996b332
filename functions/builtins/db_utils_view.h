#pragma once
// DBUtilsView, the view holder of "___DBUtils": the working-data context and its client view,
// each with one added reference for one action, given back when the holder ends. Every mark and
// view operation of the function goes through it. The view's own answers are not reported.

#include "interfaces/view_base_interface.h"

struct VTL_DB_WD;

class DBUtilsView {
public:
    enum class Operation {
        ClearMarksAndFocus, // no marks, then the focus on the current record
        MarkAll,
        InvertMarks,
        Mark, // the current record's mark set, removed or toggled
        Unmark,
        ToggleMark,
        Refresh,       // the view shows its records again
        Regenerate,    // the view reads its records again
        RegenerateAll, // the client hears that everything changed
        Invalidate,    // the view hears that its folder changed
    };

    // The context may be null or untagged: the holder then holds nothing.
    explicit DBUtilsView(VTL_DB_WD* context);
    ~DBUtilsView();
    DBUtilsView(const DBUtilsView&) = delete;
    DBUtilsView& operator=(const DBUtilsView&) = delete;

    // 0 when asked of the view; -1 (nothing done) without a view, and for the operations on the
    // current record without its record id.
    int Run(Operation operation);
    // The held view, or null.
    IViewBase* View() const { return m_view; }

private:
    VTL_DB_WD* m_context;
    IViewBase* m_view;
};
