// Every text id that the tree names, in its code and in its shipped configuration (procedure
// files, ini files, menus, accelerator files, the demo configuration of the set-up), has its text
// in the shipped dictionaries: a text id the dictionaries lack reaches the user as the id itself.
#include "base/utex_dic.h"

#include "support/disk_names.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTREL_SOURCE_DIR;

// Ids the code completes at run time: the written part (an id with fewer than three digits) and
// every id made of it.
const std::map<std::string, std::vector<std::string>> kBuiltIds = {
    {"Repl40", {"Repl400", "Repl401", "Repl402", "Repl403", "Repl404"}},
};

// The files that name ids, by how they are read: code, whose string literals are read, and the
// shipped configuration, read whole.
const std::set<std::string> kCode = {".cpp", ".h", ".cs"};
const std::set<std::string> kConfiguration = {".dbq", ".ini", ".mnu", ".acc", ".sql"};

// Where an id is named: its file below the tree.
using Found = std::map<std::string, std::set<std::string>>;

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return IsUpper(c) || (c >= 'a' && c <= 'z');
}
bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// The ids of a text: "Tx" (as in "#Tx", "?Tx", "#(Tx:Tx...)") followed by the four group
// characters and the number of one to three digits, anywhere; in code also an id of three
// upper-case letters, a letter or digit and three digits standing alone anywhere in a string
// literal ("GUI1403", "MSG1510 unknown", "GetText(GUI1458): "). Scanned by hand: the tree is
// large, and a regular expression over it takes minutes under the sanitizers.
void CollectIds(std::string_view text, bool code, const std::string& file, Found& found) {
    const size_t n = text.size();
    for (size_t i = 0; i + 2 < n; ++i) {
        if (text[i] != 'T' || text[i + 1] != 'x')
            continue;
        size_t at = i + 2;
        if (at + 4 > n || !IsLetter(text[at]))
            continue;
        bool group = true;
        for (size_t k = at + 1; k < at + 4; ++k)
            group = group && (IsLetter(text[k]) || IsDigit(text[k]));
        size_t end = at + 4;
        while (group && end < n && end < at + 7 && IsDigit(text[end]))
            ++end;
        if (!group || end == at + 4)
            continue;
        found[std::string(text.substr(at, end - at))].insert(file);
        i = end - 1;
    }
    if (!code)
        return;
    for (size_t i = 0; i + 7 <= n; ++i) {
        if ((i > 0 && IsWordChar(text[i - 1])) || (i + 7 < n && IsWordChar(text[i + 7])))
            continue;
        const bool id = IsUpper(text[i]) && IsUpper(text[i + 1]) && IsUpper(text[i + 2]) &&
                        (IsUpper(text[i + 3]) || IsDigit(text[i + 3])) && IsDigit(text[i + 4]) &&
                        IsDigit(text[i + 5]) && IsDigit(text[i + 6]);
        if (id) {
            found[std::string(text.substr(i, 7))].insert(file);
            i += 6;
        }
    }
}

// Calls each with the content of every string literal of the code: from a double quote to the
// next one on its line, a backslash taking the character after it (but a line break) along. A
// quote whose line ends first opens no literal.
template <typename Each> void ForEachLiteral(const std::string& text, Each each) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '"')
            continue;
        size_t k = i + 1;
        bool closed = false;
        while (k < n && text[k] != '\n') {
            if (text[k] == '"') {
                closed = true;
                break;
            }
            if (text[k] == '\\') {
                if (k + 1 >= n || text[k + 1] == '\n')
                    break;
                ++k;
            }
            ++k;
        }
        if (!closed)
            continue;
        each(std::string_view(text).substr(i + 1, k - i - 1));
        i = k;
    }
}

// The ids named in the string literals of the code and in the shipped configuration below the
// root, outside the tests, fuzz targets, benchmarks and build folders.
Found IdsOfTheTree(const fs::path& root) {
    Found found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        const std::string top = relative.begin()->string();
        if (it->is_directory() && relative == top &&
            (top == "tests" || top == "fuzz" || top == "bench" || top.rfind("build", 0) == 0 ||
             top[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const std::string extension = it->path().extension().string();
        const std::string text = testsupport::ReadFile(it->path().string());
        if (kConfiguration.count(extension) != 0) {
            CollectIds(text, false, relative.string(), found);
        } else if (kCode.count(extension) != 0) {
            ForEachLiteral(text, [&](std::string_view literal) {
                CollectIds(literal, true, relative.string(), found);
            });
        }
    }
    return found;
}

// The ids found that the dictionaries of the folder lack, each with a file that names it.
std::vector<std::string> MissingIds(const Found& found, const fs::path& dictionaries) {
    // The dictionaries search PATH too: the check reads the tree's own only.
    const testsupport::ScopedVariable withoutPath("PATH", "");
    UtexDic texts(testsupport::SystemNameOf(dictionaries).c_str());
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
    return missing;
}

std::string Listed(const std::vector<std::string>& ids) {
    std::string list;
    for (const std::string& id : ids)
        list += "\n  " + id;
    return list;
}

TEST(TextIds, EveryIdTheTreeNamesIsShipped) {
    const char* const path = std::getenv("PATH");
    const Found found = IdsOfTheTree(kSource);
    ASSERT_GT(found.size(), 50u) << "the scan of " << kSource << " found too few ids";
    const std::vector<std::string> missing = MissingIds(found, kSource / "etc" / "txt.de");
    EXPECT_TRUE(missing.empty()) << "ids without a shipped text:" << Listed(missing);
    EXPECT_STREQ(std::getenv("PATH"), path) << "PATH is given back";
}

// Each kind of file that names ids, naming one the dictionaries lack: the check finds it there.
TEST(TextIds, AnIdTheDictionariesLackIsFoundInEachKindOfFile) {
    const testsupport::TempDir tree;
    fs::create_directories(tree.path() / "etc" / "txt.de");
    fs::create_directories(tree.path() / "code");
    testsupport::WriteFile(tree.file("etc/txt.de/gui1.tex"), "401 a shipped text\n");
    using namespace std::string_literals;
    struct Case {
        const char* file;
        std::string text;
        const char* id; // the id the dictionaries lack
    };
    const Case kCases[] = {
        {"etc/login.dbq", "VTL\x1a\x04\0\x0c#TxDBQF901\x09P_OnLogin\0"s, "DBQF901"},
        {"etc/vantrel.ini", "[Messages]\nWelcome=#TxINIF902\n", "INIF902"},
        {"etc/item.mnu", "[MAIN]\nfunc1=___ErrLog\ninfo1=#(Tx:TxMNUF903:-a line)\n", "MNUF903"},
        {"etc/demo.acc", "CTRL+L=___ErrLog #TxACCF904\n", "ACCF904"},
        {"schema/demo/status.sql", "INSERT INTO STATUS VALUES ('00001', '#TxSQLF905');\n",
         "SQLF905"},
        {"code/in_the_middle.cpp", "const char* k = \"text of GetText(CODE906): \";\n", "CODE906"},
        {"code/after_tx.cpp", "const char* k = \"shown: #TxCODE907 default\";\n", "CODE907"},
    };
    for (const Case& c : kCases) {
        fs::create_directories((tree.path() / c.file).parent_path());
        testsupport::WriteFile(tree.file(c.file), c.text);
    }
    testsupport::WriteFile(tree.file("code/shipped.cpp"), "const char* k = \"GUI1401\";\n");
    const std::vector<std::string> missing =
        MissingIds(IdsOfTheTree(tree.path()), tree.path() / "etc" / "txt.de");
    for (const Case& c : kCases) {
        const std::string want = std::string(c.id) + " (named in " + c.file + ")";
        EXPECT_NE(std::find(missing.begin(), missing.end(), want), missing.end())
            << c.file << Listed(missing);
    }
    EXPECT_EQ(missing.size(), std::size(kCases)) << Listed(missing);
}

} // namespace
