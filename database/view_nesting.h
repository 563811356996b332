#pragma once
// ViewNesting: counts, per thread, how deep view definitions are asking their base folders'
// definitions in turn (a view of a view of ...). A view that reaches itself again through its
// base tables would otherwise recurse without end; beyond the limit the operation refuses.

namespace database {

class ViewNesting {
public:
    // Enters one more level; TooDeep tells (and logs once, code 2155) when the limit is passed.
    explicit ViewNesting(const char* operation);
    ~ViewNesting();
    ViewNesting(const ViewNesting&) = delete;
    ViewNesting& operator=(const ViewNesting&) = delete;

    bool TooDeep() const { return m_tooDeep; }

    // Views of views deeper than this are refused.
    static constexpr int kMaxDepth = 16;

private:
    bool m_tooDeep;
};

} // namespace database
