#pragma once
// SubstFunc: the base of the substitution functions, the small objects that resolve the calls
// written after a hash or at sign in texts ("#(SYSDATE:D10)", "@(IDENT:t)"). Each function lives
// in one list (SubstFuncList), which owns it; a function runs on the thread of its list's caller.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ISession;
class SubstFuncList;

// What a function answers for one call: declined (not one of its forms, or nothing produced:
// the list asks the next function), removed (accepted, the call vanishes), replaced by text
// (accepted; an empty text inserts nothing) or failed (one of its forms, but a read or write it
// needed failed and the function logged why: no other function is asked, the call stays as
// written and the text it is in counts as failed, see SubstFuncList).
struct SubstResult {
    enum class Outcome { Declined, Removed, Replaced, Failed };

    Outcome outcome = Outcome::Declined;
    std::string text;

    static SubstResult declined() { return {}; }
    static SubstResult removed() { return {Outcome::Removed, {}}; }
    static SubstResult replaced(std::string text) { return {Outcome::Replaced, std::move(text)}; }
    static SubstResult failed() { return {Outcome::Failed, {}}; }
};

class SubstFunc {
public:
    // The owning list is fixed for the function's life. A function made without one still comes
    // into being, but the fault is written to the error log (4712).
    explicit SubstFunc(SubstFuncList* owner);
    virtual ~SubstFunc() = default;
    SubstFunc(const SubstFunc&) = delete;
    SubstFunc& operator=(const SubstFunc&) = delete;

    // Offers one call: text is the whole rest of the input after the sign (NUL-terminated), the
    // function finds the end of its own call there. context is handed through unchanged (a
    // working-data context when is_vtl_db_wd says so; may be null). consumed (may be null) is set
    // to 0 first and, when the call is accepted or failed, to the number of characters the call
    // covers.
    virtual SubstResult Substitute(void* context, const char* text, int* consumed) = 0;
    // The text that identifies the function inside its list (not its call keyword).
    virtual const char* name() const = 0;
    // The text that every call the function accepts begins with (the text after the sign, ASCII
    // letters in either case): the list offers the function only the calls that begin so. Empty,
    // as by default, when the function may accept any call. Read once, when the list takes the
    // function.
    virtual std::string_view callPrefix() const { return {}; }
    // The texts every call it accepts begins with one of, for a function whose calls begin in
    // several ways; by default callPrefix alone. Read once, when the list takes the function.
    virtual std::vector<std::string_view> callPrefixes() const { return {callPrefix()}; }
    // Whether the function's result is syntax of the line it enters (made from the configured
    // text or the folder's database dialect: a condition, an SQL fragment), inserted bare into a
    // line that is then run, or a value, as by default, which enters that line as data of its
    // kind. A function whose result is syntax substitutes the values it takes into its result
    // with the kind of that line (SubstFuncList::resultKind). Read once, when the list takes the
    // function.
    virtual bool resultIsSyntax() const { return false; }
    // Writes the function's usage text to the stream; 0. Most functions have none to write.
    virtual int usage(FILE* stream) const;

    // The session that owns the function's list; null without a list.
    ISession* getUser() const;
    // The list that owns the function, through which it substitutes its arguments again; null
    // without one.
    SubstFuncList* getList() const { return m_owner; }

private:
    SubstFuncList* const m_owner;
};
