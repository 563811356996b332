#pragma once
// The product's names, year, version and debug word: one process-wide object, created on first
// use and deleted at process exit. Getters return copies; the version text is guarded by the
// object's own mutex and the debug word is atomic, so any thread may read them while they change.
// The product's one version (kVersion) is kept here; every form of it derives from it.

#include <atomic>
#include <mutex>
#include <string>

// The product's version, four numbers and the build comment (the build date in parentheses). The
// module's file and product version both are these numbers; the version number text is the major
// number and the minor number as two digits.
namespace base {
struct ProductVersion {
    unsigned major;
    unsigned minor;
    unsigned build;
    unsigned revision;
    const char* comments;
};
} // namespace base

class CProductIdentity {
public:
    static constexpr base::ProductVersion kVersion{5, 70, 1, 22, "(14.01.2009)"};
    // "Version 5.70.1.22 (14.01.2009)": the version text, formed as the application object's
    // version query forms it.
    static std::string FormVersionText(const base::ProductVersion& version);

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
    // The version text of kVersion until SetVersionText replaces it.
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
