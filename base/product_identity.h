#pragma once
// The product's names, year, version and debug word: one process-wide object, created on first
// use and deleted at process exit. Getters return copies; the version text is guarded by the
// object's own mutex and the debug word is atomic, so any thread may read them while they change.
// The module's version resource and the identity's version numbers are kept here side by side;
// every form of a version derives from them.

#include <atomic>
#include <mutex>
#include <string>

namespace base {
// The four numbers of a version: major, minor, build and revision.
struct VersionNumbers {
    unsigned major;
    unsigned minor;
    unsigned build;
    unsigned revision;
};
// A module's version resource: the file version, the product version and the build comment (the
// build date in parentheses).
struct VersionResource {
    VersionNumbers fileVersion;
    VersionNumbers productVersion;
    const char* comments;
};
} // namespace base

class CProductIdentity {
public:
    // The module's version resource: the application object's version query answers its file
    // version ("5,7,1,22") and forms the version text from its product version.
    static constexpr base::VersionResource kVersionResource{
        {5, 7, 1, 22}, {5, 7, 1, 0}, "(14.01.2009)"};
    // The identity's own numbers: the version number text "5.70" and the version variables.
    static constexpr int kMajorVersion = 5;
    static constexpr int kMinorVersion = 70;
    // "Version 5.7.1.0 (14.01.2009)": "Version ", the four numbers of the product version, a blank
    // and the build comment, trimmed of white space at both ends.
    static std::string FormVersionText(const base::VersionResource& resource);

    // The process-wide instance, created on the first call (safe from any thread).
    static CProductIdentity* GetInstance();

    std::string GetLowerName() const { return m_lowerName; }
    std::string GetProductName() const { return m_productName; }
    std::string GetUpperName() const { return m_upperName; }
    std::string GetYear() const { return m_year; }
    // Maker and product name, in mixed case.
    std::string GetFullTitle() const { return m_fullTitle; }
    // Product family and edition word; with the year it names the program among database
    // connections.
    std::string GetShortTitle() const { return m_shortTitle; }
    // The display title of messages and the error log's header.
    std::string GetHeadline() const { return m_headline; }
    // The version text of kVersionResource until SetVersionText replaces it.
    std::string GetVersionText() const;
    // Replaces the version text (the application object's version query stores its own).
    void SetVersionText(const std::string& text);
    // The debug word: bit 0 traces the process facilities, the bits 0x2B together switch on the
    // task detection's log. The system keeps it at 0.
    int GetDebugMask() const { return m_debugMask.load(std::memory_order_relaxed); }
    // For tests only: sets the debug word so that they reach the traced lines and logs.
    void SetDebugMaskForTest(int mask) { m_debugMask.store(mask, std::memory_order_relaxed); }
    int GetMajorVersion() const { return m_majorVersion; }
    int GetMinorVersion() const { return m_minorVersion; }
    // "5.70"; valid as long as the process runs.
    const char* GetVersionNumberText() const { return m_versionNumberText.c_str(); }

private:
    CProductIdentity();
    friend class CProductIdentityHolder;

    std::string m_lowerName;
    std::string m_productName;
    std::string m_upperName;
    std::string m_year;
    std::string m_fullTitle;
    std::string m_shortTitle;
    int m_majorVersion;
    int m_minorVersion;
    std::atomic<int> m_debugMask;
    std::string m_headline;
    mutable std::mutex m_versionMutex; // guards m_versionText
    std::string m_versionText;
    std::string m_versionNumberText;
};
