/*
 * Gives a DLL a block of function pointers through which it can call back into the session, log,
 * ask the user, read and set variables and fetch texts. dllcb_init copies a fixed template into
 * the block and ties a context object of its own to it; dllcb_new also allocates the block. The
 * callbacks get that context as their first argument, and those that need a session look it up
 * from there at the time of the call. The block lives as long as the context has references:
 * dllcb_free gives one back and frees the memory only when none is left.
 */
#include "script/dll_callbacks.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/expr_eval_state.h"
#include "script/plugin_log_lines.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Returned by call_function both without a session and after an exception, so the caller cannot
// tell the two apart by the number.
constexpr int kNoSessionCall = -999;
// A text that starts with this marker turns a function call into the question whether the function
// exists. The length leaves out the terminator, so that more text may follow the marker.
constexpr char kIsFuncKnown[] = "___IsFuncKnown___";
constexpr std::size_t kIsFuncKnownLength = sizeof kIsFuncKnown - 1;

ISession* session_of(void* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    return wd != nullptr ? wd->getCU() : nullptr;
}

// Stands in for null where a text goes to a %s or is appended to a string, since both need a real
// pointer.
const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// A heap copy of any text, the empty one included.
char* heap_copy(const char* text) {
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Runs a public function by name, or only reports 1 or 0 for its existence when the text carries
// the marker. Exceptions are logged and turned into a number here, so that they do not travel on
// into the calling DLL.
int call_function(void* context, const char* name, const char* argument, const char* text) {
    ISession* session = session_of(context);
    if (session == nullptr)
        return kNoSessionCall;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    try {
        if (!empty(text) && std::strncmp(text, kIsFuncKnown, kIsFuncKnownLength) == 0)
            return session->FunctionExists(wd, name) ? 1 : 0;
        return session->DispatchFunction(wd, name, argument, text);
    } catch (...) {
        errplog(5156, "Access Violation: Exception in %s(%s)%s; called via VANTREL-Dll-CallBack",
                or_empty(name), or_empty(argument), or_empty(text));
        return kNoSessionCall;
    }
}

// Fills a slot of the template, so that a DLL calling it gets -1 and does not jump through a null
// pointer.
int reserved_three(void*, void*, void*) {
    return -1;
}

int reserved_two(void*, void*) {
    return -1;
}

int log_texts(void*, const char* text1, const char* text2) {
    try {
        errplog(8003, "%s %s", empty(text1) ? "" : text1, empty(text2) ? "" : text2);
        // Gets the texts as they came, null included; the empty strings above are only for the log
        // format.
        PluginLogLines::Keep(text1, text2);
        return 0;
    } catch (...) {
        return -1;
    }
}

// Packs the question and labels into one quoted argument for ___AskQ. Question Save? with the
// labels Yes and No and a null third gives "Save?" " " "Yes" "No" "". The first label is required
// and is checked before the session, so its absence gives -1 even where a missing session would
// give -2.
int ask(void* context, const char* label1, const char* label2, const char* label3,
        const char* question) {
    if (empty(label1))
        return -1;
    ISession* session = session_of(context);
    if (session == nullptr)
        return -2;
    // Declared outside both try blocks because the second handler still logs it.
    std::string argument;
    try {
        argument = "\"" + std::string(question != nullptr ? question : "?") + "\" \" \" \"" +
                   label1 + "\" \"" + or_empty(label2) + "\" \"" + or_empty(label3) + "\"";
    } catch (const std::bad_alloc&) {
        errplog(5157, "Out of Memory");
        return -1;
    }
    try {
        return session->DispatchFunction(as_vtl_db_wd(context), "___AskQ", argument.c_str(),
                                         nullptr);
    } catch (...) {
        errplog(5157, "Access Violation: Exception in VANTREL-Dll-CallBack ASKQ(%s)",
                argument.c_str());
        return -1;
    }
}

// Writes the value of one reference to out and returns how many characters of the text it took up.
// A 0 from the first check means that nothing was read and out is untouched.
int expand_reference(void* context, char* out, const char* text) {
    ISession* session = session_of(context);
    if (session == nullptr || out == nullptr || empty(text))
        return 0;
    const QELENV& environment = session->GetEnvironment();
    const char* start = *text == environment.marker() ? text + 1 : text;
    std::string value;
    const char* end = environment.expandRefTo(value, start);
    std::memcpy(out, value.c_str(), value.size() + 1);
    // Counted from text, not from start, so a leading marker is included: a marker and a
    // four-letter name give 5 when the expansion stops after the name.
    return static_cast<int>(end - text);
}

int set_variable(void* context, const char* statement) {
    ISession* session = session_of(context);
    if (session == nullptr)
        return -2;
    if (empty(statement))
        return -3;
    return session->GetEnvironment().exec(statement);
}

int message_text(void* context, const char* id, char* buffer, int size) {
    ISession* session = session_of(context);
    if (session == nullptr)
        return -2;
    std::string text;
    if (empty(id)) {
        text = "#Tx????nnn";
    } else {
        text = session->GetUtexText(id);
        // A text equal to its own id is replaced by "#Tx" and at most 7 characters of the id:
        // ABCDEFGHIJ becomes #TxABCDEFG.
        if (text == id)
            text = "#Tx" + std::string(id, strnlen(id, 7));
    }
    const int needed = static_cast<int>(text.size()) + 1;
    if (buffer == nullptr || size <= 0)
        return needed;
    if (needed > size) {
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(size - 1));
        buffer[size - 1] = '\0';
        return needed;
    }
    std::memcpy(buffer, text.c_str(), static_cast<std::size_t>(needed));
    return 0;
}

// The result is a heap text that the caller hands back through free_text. Null comes back for a
// null text or a failure; an empty text or a missing context gives a plain copy.
char* substitute(void* context, const char* text) {
    if (text == nullptr)
        return nullptr;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (empty(text) || wd == nullptr)
        return heap_copy(text);
    return heap_text_failure_as_none(wd->substitute(text));
}

// str_free gets the address of the local parameter, so the caller's own pointer keeps its old
// value and must not be used afterwards.
int free_text(void*, char* text) {
    str_free(&text);
    return 0;
}

int reference_count(void* context, int operation) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    switch (operation) {
    case 0:
        return wd->refCount;
    case 1:
        return wd->AddRef();
    case 2:
        // A context tied to a block is released through dllcb_free, so that the block goes
        // together with the last reference. After a 0 from there the DLL must not touch the block
        // again.
        return wd->getDllCallbacks() != nullptr ? dllcb_free(wd->getDllCallbacks()) : wd->Release();
    default:
        return -1;
    }
}

int not_ready(int number) {
    errplog(5155, "Dummy%d() not ready!", number);
    return -1;
}

int reserved_thirteen(void*, void*) {
    return not_ready(9);
}

int reserved_fourteen(void*, void*) {
    return not_ready(10);
}

// The values are matched to the members by position, so their order must follow the declaration of
// DllCallbackBlock. The context stays null until dllcb_init sets it.
constexpr DllCallbackBlock kTemplate = {
    kDllCallbackBlockSize, kDllCallbackVersion, nullptr,    call_function, reserved_three,
    reserved_two,          reserved_two,        log_texts,  ask,           expand_reference,
    set_variable,          message_text,        substitute, free_text,     reference_count,
    reserved_thirteen,     reserved_fourteen,
};

} // namespace

// The template is copied first because it overwrites the whole block, the context included. A
// context of another kind is no failure: the block is then usable with a null context, and its
// callbacks answer as they do without a session.
int dllcb_init(DllCallbackBlock* block, const void* context) {
    *block = kTemplate;
    if (!script::is_vtl_db_wd(context))
        return 0;
    block->context = new (std::nothrow) VTL_DB_WD(static_cast<const VTL_DB_WD*>(context));
    if (block->context == nullptr)
        return -1;
    // The link back to the block is what lets reference_count find it when a reference is
    // released.
    block->context->setDllCallbacks(block);
    return 0;
}

DllCallbackBlock* dllcb_new(const void* context) {
    auto* block = static_cast<DllCallbackBlock*>(std::calloc(1, sizeof(DllCallbackBlock)));
    // dllcb_init fails only when no context could be allocated, so there is nothing but the block
    // itself to free.
    if (block != nullptr && dllcb_init(block, context) != 0) {
        std::free(block);
        return nullptr;
    }
    return block;
}

// Returns the number of references left, with the block still in place, or 0 once it is freed. The
// block must come from malloc or calloc, as in dllcb_new, because it ends in std::free.
int dllcb_free(DllCallbackBlock* block) {
    if (block == nullptr)
        return 0;
    if (block->context != nullptr) {
        const int left = block->context->Release();
        if (left > 0)
            return left;
    }
    // This size marks a block that is the head of a whole EvalState; the result node it owns has
    // to go before the memory that points to it.
    if (block->size == kEvalStateSize)
        expr_freenode(reinterpret_cast<EvalState*>(block)->ownedResult);
    std::free(block);
    return 0;
}
