#pragma once
// A fresh temporary directory that is removed with everything in it when the object goes away.

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Full path of a file inside the directory.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Reads a whole file; an empty text when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes (replaces) a whole file.
void WriteFile(const std::string& path, const std::string& text);

} // namespace testsupport
