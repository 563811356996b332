// Every text id that the tree's code and demo configuration name has its text in the shipped
// dictionaries: a text id the dictionaries lack reaches the user as the id itself.
#include "base/utex_dic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTREL_SOURCE_DIR;

// Ids the code completes at run time: the written part (an id with fewer than three digits) and
// every id made of it.
const std::map<std::string, std::vector<std::string>> kBuiltIds = {
    {"Repl40", {"Repl400", "Repl401", "Repl402", "Repl403", "Repl404"}},
};

// Where an id is named: its file below the tree.
using Found = std::map<std::string, std::set<std::string>>;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ids of a text: "Tx" (as in "#Tx", "?Tx") followed by the four group characters and the
// number; in a C++ string also an id that opens it, alone or before its default text
// ("GUI1403", "MSG1510 unknown").
void CollectIds(const std::string& text, bool openingId, const std::string& file, Found& found) {
    static const std::regex tx("Tx([A-Za-z0-9]{4}[0-9]{1,3})");
    static const std::regex opening("^([A-Z][A-Z0-9]{3}[0-9]{3})(?=\\s|\\\\n|$)");
    for (std::sregex_iterator it(text.begin(), text.end(), tx), end; it != end; ++it)
        found[(*it)[1]].insert(file);
    std::smatch match;
    if (openingId && std::regex_search(text, match, opening))
        found[match[1]].insert(file);
}

// The ids named in the string literals of the code and in the demo configuration's SQL, outside
// the tests, fuzz targets, benchmarks and build folders.
Found IdsOfTheTree() {
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    Found found;
    for (auto it = fs::recursive_directory_iterator(kSource);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kSource);
        const std::string top = relative.begin()->string();
        if (it->is_directory() && relative == top &&
            (top == "tests" || top == "fuzz" || top == "bench" || top.rfind("build", 0) == 0 ||
             top[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file())
            continue;
        const std::string text = ReadFile(it->path());
        if (extension == ".sql") {
            CollectIds(text, false, relative.string(), found);
        } else if (extension == ".cpp" || extension == ".h") {
            for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
                CollectIds((*m)[1], true, relative.string(), found);
        }
    }
    return found;
}

TEST(TextIds, EveryIdTheTreeNamesIsShipped) {
    const Found found = IdsOfTheTree();
    ASSERT_GT(found.size(), 50u) << "the scan of " << kSource << " found too few ids";
    setenv("PATH", "", 1);
    UtexDic texts((kSource / "etc" / "txt.de").string().c_str());
    std::vector<std::string> missing;
    for (const auto& [id, files] : found) {
        std::vector<std::string> ids{id};
        if (id.size() < 7) {
            const auto built = kBuiltIds.find(id);
            if (built == kBuiltIds.end()) {
                missing.push_back(id + " (an id that is completed at run time; list its ids)");
                continue;
            }
            ids = built->second;
        }
        for (const std::string& one : ids) {
            const char* text = texts.FindOrLoad(one.c_str());
            if (text == nullptr || std::string(text).rfind("?Tx", 0) == 0)
                missing.push_back(one + " (named in " + *files.begin() + ")");
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string list;
        for (const std::string& id : missing)
            list += "\n  " + id;
        return "ids without a shipped text:" + list;
    }();
}

} // namespace
