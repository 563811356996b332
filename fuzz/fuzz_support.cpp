#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsupport {

namespace {

std::string g_directory;

void RemoveWorkDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(g_directory, ignored);
}

} // namespace

void EnterWorkDirectory() {
    if (!g_directory.empty())
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_directory = pattern;
    std::filesystem::current_path(g_directory);
    std::atexit(RemoveWorkDirectory);
}

void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::perror(name.c_str());
        std::abort();
    }
}

} // namespace fuzzsupport
