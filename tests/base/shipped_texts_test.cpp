#include "base/shipped_texts.h"

#include "base/utex_dic.h"
#include "support/disk_names.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The texts the system shows by id. Where the system gives a message its own wording, the
// dictionary holds exactly that; the others need only a text of their own.
struct Shipped {
    const char* id;
    const char* text; // null: any text
};
const Shipped kShipped[] = {
    {"GUI1280", "not definied"},
    {"GUI1281", "derive from group"},
    {"GUI1282", "Web + Local"},
    {"GUI1283", "Web"},
    {"GUI1284", "Local"},
    {"GUI1285", "no login"},
    {"GUI1401", nullptr},
    {"GUI1402", nullptr},
    {"GUI1403", nullptr},
    {"GUI1404", nullptr},
    {"GUI1405", nullptr},
    {"GUI1407", nullptr},
    {"GUI1450", "Verbindung mit Datenquelle %s konnte nicht hergestellt werden. Grund: %s"},
    {"GUI1458", nullptr},
    {"JOBS500", nullptr},
    {"JOBS501", nullptr},
    {"JOBS502", nullptr},
    {"JOBS503", "Befehl \"%s\" beendet mit %d"},
    {"JOBS505", nullptr},
    {"JOBS523", nullptr},
    {"JOBS524", nullptr},
    {"MSG1003", "Ja"},
    {"MSG1004", "Nein"},
    {"MSG1510", "unknown"},
    {"MSG1511", "error"},
    {"MSG1600", "Ein Datenbankfehler ist aufgetreten !"},
    {"QELS549",
     "Dieser Datensatz kann hier nicht ge\xe4ndert werden (keine Schreibrechte, "
     "B\xfcro-Arbeitsplatz, anderer Standort oder von einem anderen Benutzer gesperrt)."},
    {"PWD5015", "Das Datenbank-Kennwort kann nicht ge\xe4ndert werden, da die Datei dbpw.ini "
                "nicht gefunden wurde. Bitte wenden Sie sich an Ihren Systembetreuer."},
};

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t cut; (cut = list.find(';', start)) != std::string::npos; start = cut + 1)
        parts.push_back(list.substr(start, cut - start));
    parts.push_back(list.substr(start));
    return parts;
}

void ExpectShippedTexts(const char* pathList) {
    const testsupport::ScopedVariable withoutPath("PATH", "");
    UtexRef texts;
    texts.Open(pathList);
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.id);
        const char* text = texts.GetText(s.id);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text).find("file not found"), std::string::npos) << text;
        EXPECT_NE(std::string(text), "");
        if (s.text) {
            EXPECT_STREQ(text, s.text);
        }
    }
}

// The folder of the module as the system names it, beside which the build lays out the shipped
// texts of the tree.
std::string ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&base::ShippedUtexPathList), &info) == 0)
        return {};
    return testsupport::SystemNameOf(fs::canonical(info.dli_fname).parent_path());
}

TEST(ShippedTexts, EveryMessageIdHasItsText) {
    ExpectShippedTexts((ModuleFolder() + "/etc/txt.de").c_str());
}

TEST(ShippedTexts, FoundBesideTheModule) {
    const std::string module = ModuleFolder();
    ASSERT_FALSE(module.empty());
    const std::vector<std::string> list = Split(base::ShippedUtexPathList());
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], testsupport::SystemNameOf(fs::canonical("/proc/self/exe").parent_path()));
    EXPECT_EQ(list[1], module + "/etc/txt.de");
    EXPECT_EQ(list[2], module + "/etc/txt");
    EXPECT_EQ(list[3], module + "/etc");
    EXPECT_EQ(list[4], module);
    ExpectShippedTexts(base::ShippedUtexPathList().c_str());
}

} // namespace
