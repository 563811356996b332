// Substituting a 2,000-character text with 40 "$(VAR)" references (500 variables) and 20
// "#(value n)" calls through a list of thirteen functions, each declaring the text its calls begin
// with: ten that decline every call by its first characters, the session's functions of the named
// maps and of the text results of public functions (as in the session's list), then one that
// answers. Beside it, the floor: one hand-written pass that copies the text and pastes the same
// values, known beforehand in the order of their references.
#include "base/text_scan.h"
#include "bench/ratio_report.h"
#include "functions/builtins/subst_call_string_func.h"
#include "functions/builtins/subst_named_map.h"
#include "script/subst_func_list.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kVariables = 500;
constexpr int kReferences = 40;
constexpr int kCalls = 20;

// Names made of two words, as session variables are ("LOG_LEVEL", "TEMP_DIR").
std::string variable_name(int i) {
    static const char* const kWords[20] = {
        "PATH", "USER",  "TEMP", "HOME", "DB",   "TRACE", "CONFIG", "DIR", "FILE", "NAME",
        "MODE", "LEVEL", "VIEW", "KEY",  "SITE", "LOG",   "MAX",    "MIN", "TYPE", "FLAG"};
    std::string name = std::string(kWords[i % 20]) + "_" + kWords[(i / 20) % 20];
    return i >= 400 ? name + "1" : name;
}

std::string variable_value(int i) {
    return "value of variable " + std::to_string(i);
}

std::string call_value(int n) {
    return "answer " + std::to_string(n);
}

// Declines every call that does not begin with its keyword; none of the text's calls does.
class DecliningFunc : public SubstFunc {
public:
    DecliningFunc(SubstFuncList* list, int n)
        : SubstFunc(list), m_name("decline" + std::to_string(n)),
          m_keyword("(KEY" + std::to_string(n)) {}

    SubstResult Substitute(void*, const char* text, int* consumed) override {
        *consumed = 0;
        // The first character that differs ends the comparison.
        for (size_t i = 0; i < m_keyword.size(); ++i) {
            if (text[i] != m_keyword[i])
                return SubstResult::declined();
        }
        *consumed = static_cast<int>(m_keyword.size());
        return SubstResult::removed();
    }
    const char* name() const override { return m_name.c_str(); }
    std::string_view callPrefix() const override { return m_keyword; }

private:
    std::string m_name;
    std::string m_keyword;
};

// Answers "(value n)" with the n-th value.
class AnsweringFunc : public SubstFunc {
public:
    explicit AnsweringFunc(SubstFuncList* list) : SubstFunc(list) {
        for (int n = 0; n < kCalls; ++n)
            m_values.push_back(call_value(n));
    }

    SubstResult Substitute(void*, const char* text, int* consumed) override {
        *consumed = 0;
        if (std::strncmp(text, "(value ", 7) != 0)
            return SubstResult::declined();
        const char* close = find_closing(text, '(', ')');
        if (close == nullptr)
            return SubstResult::declined();
        const int n = std::atoi(text + 7);
        if (n < 0 || n >= kCalls)
            return SubstResult::declined();
        *consumed = static_cast<int>(close - text + 1);
        return SubstResult::replaced(m_values[static_cast<size_t>(n)]);
    }
    const char* name() const override { return "answer"; }
    std::string_view callPrefix() const override { return "(value "; }

private:
    std::vector<std::string> m_values;
};

struct Fixture {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    SubstFuncList list{session.p, false};
    std::string text;
    // The value of each reference and call, in the order they stand in the text.
    std::vector<std::string> pasted;

    Fixture() {
        for (int i = 0; i < kVariables; ++i)
            session->GetEnvironment().put((variable_name(i) + "=" + variable_value(i)).c_str());
        for (int n = 0; n < 10; ++n) {
            std::unique_ptr<SubstFunc> func = std::make_unique<DecliningFunc>(&list, n);
            list.add(func);
        }
        std::unique_ptr<SubstFunc> maps = std::make_unique<substNamedMap>(&list);
        list.add(maps);
        std::unique_ptr<SubstFunc> callString = std::make_unique<SubstCallStringFunc>(&list);
        list.add(callString);
        std::unique_ptr<SubstFunc> func = std::make_unique<AnsweringFunc>(&list);
        list.add(func);

        // Two references, then one call, twenty times, with plain text between them.
        for (int k = 0; k < kCalls; ++k) {
            for (int r = 0; r < 2; ++r) {
                const int i = (k * 2 + r) * 12 + 5;
                text += "some plain text $(" + variable_name(i) + ") ";
                pasted.push_back(variable_value(i));
            }
            text += "and a call #(value " + std::to_string(k) + ") ";
            pasted.push_back(call_value(k));
        }
        while (text.size() < 2000)
            text += 'x';
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The floor: copies the text and pastes the known values in place of the references and calls.
std::string hand_written_pass(const Fixture& f) {
    std::string out;
    out.reserve(f.text.size());
    size_t next = 0;
    const char* p = f.text.c_str();
    for (;;) {
        const size_t run = std::strcspn(p, "$#");
        out.append(p, run);
        p += run;
        if (*p == '\0')
            return out;
        p = std::strchr(p, ')') + 1;
        out += f.pasted[next++];
    }
}

void BM_SubstFuncListSubstitute(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.list.Substitute(nullptr, f.text.c_str()) != hand_written_pass(f))
        state.SkipWithError("the list and the floor make different texts");
    for (auto _ : state) {
        auto out = f.list.Substitute(nullptr, f.text.c_str());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SubstFuncListSubstitute);

void BM_HandWrittenPassFloor(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::string out = hand_written_pass(f);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_HandWrittenPassFloor);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_SubstFuncListSubstitute", "BM_HandWrittenPassFloor", 2.0}});
}
