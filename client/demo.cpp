#include "client/demo.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "client/terminal.h"
#include "session/product_identity.h"

#include <cstdio>
#include <string>

namespace {

void Section(const char* title) { std::printf("\n== %s ==\n", title); }

void ShowProductIdentity() {
    Section("Product");
    CProductIdentity* identity = CProductIdentity::GetInstance();
    PrintLine(identity->GetHeadline());
    PrintLine(identity->GetFullTitle() + " " + identity->GetVersionNumberText() + " (" +
              identity->GetYear() + ")");
    PrintLine(identity->GetVersionText());
}

void ShowArgumentScan() {
    Section("Argument scan");
    std::string line = "  copy 'my file.txt' (a b) \"target dir\"";
    PrintLine("splitting: " + line);
    char* cursor = line.data();
    while (char* arg = getnextarg(&cursor))
        PrintLine(std::string("  argument: [") + arg + "]");
}

void ShowErrorLog() {
    Section("Error log");
    errplog(1, "Demonstration entry from the console client");
    PrintLine("errlog.err now holds:");
    if (std::FILE* f = std::fopen("errlog.err", "r")) {
        char buf[1024];
        while (std::fgets(buf, sizeof buf, f)) {
            std::string text = buf;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            PrintLine("  " + text);
        }
        std::fclose(f);
    }
}

} // namespace

int RunDemo() {
    ShowProductIdentity();
    ShowArgumentScan();
    ShowErrorLog();
    return 0;
}
