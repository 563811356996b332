#pragma once
// Test support for the public-function framework: a probe function that records its calls and
// answers as told; the messages of the error-log lines of one code come from the support library.

#include "functions/framework/pubfunc_callsource.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "support/log_lines.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace frameworktest {

// A public function that records each Execute and answers with its body (default: result).
class ProbeFunc : public CPublicFuncVTL {
public:
    struct Seen {
        std::string argument; // "(null)" for a null pointer
        std::string text;     // "(null)" for a null pointer
        int source;           // pubfunc_callsource of the text
        int depth;            // the table's call depth while it ran
    };
    using Body = std::function<int(ProbeFunc&, VTL_DB_WD*, const char*, const char*)>;

    ProbeFunc(CPublicFuncList* list, const char* name, int flags, int result = 7)
        : CPublicFuncVTL(list, name, flags), result(result) {}

    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override {
        seen.push_back({argument ? argument : "(null)", text ? text : "(null)",
                        pubfunc_callsource(text), GetList() ? GetList()->GetCallDepth() : 0});
        return body ? body(*this, context, argument, text) : result;
    }

    int result;
    Body body;
    std::vector<Seen> seen;
};

// Registers a new probe in the table (which owns it) and returns it.
inline ProbeFunc& AddProbe(CPublicFuncList& list, const char* name, int flags, int result = 7) {
    auto* probe = new ProbeFunc(&list, name, flags, result);
    if (list.add(probe) != 0) {
        delete probe;
        throw std::runtime_error("probe not added");
    }
    return *probe;
}

using testsupport::LogMessages;

} // namespace frameworktest
