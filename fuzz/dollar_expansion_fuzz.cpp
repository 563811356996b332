// The dollar expansion: any text expands within its budget, without an exception, over a small
// environment with plain, nested, self-referring and path-like values.
#include "fuzz/fuzz_support.h"
#include "script/qelenv.h"

#include <string>

namespace {

QELENV& Environment() {
    static QELENV* env = [] {
        auto* e = new QELENV;
        const char* const statements[] = {
            "set A=alpha",       "set B=$(A)-beta",      "set P=C:\\dir\\file.txt",
            "set N=12345",       "set D=20091231235959", "set E=",
            "set SELF=x$(SELF)", "set LIST=a;b;c",       "set Q='quoted'",
        };
        for (const char* statement : statements)
            e->exec(statement);
        return e;
    }();
    return *env;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    Environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QELENV& env = Environment();
    (void)env.expand(text.c_str());
    std::string out;
    const char* rest = env.expandRef(out, text.c_str());
    // The reference reader stays inside the text.
    if (rest != nullptr && (rest < text.c_str() || rest > text.c_str() + text.size()))
        __builtin_trap();
    return 0;
}
