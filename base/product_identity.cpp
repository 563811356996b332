#include "base/product_identity.h"

#include "base/error_log.h"

#include <algorithm>
#include <cctype>

// Owns the process-wide instance and deletes it at process exit. Constant-initialised, so it
// exists before any code of the module runs and is torn down after everything built later.
class CProductIdentityHolder {
public:
    constexpr CProductIdentityHolder() = default;
    ~CProductIdentityHolder() { delete m_instance; }
    CProductIdentityHolder(const CProductIdentityHolder&) = delete;
    CProductIdentityHolder& operator=(const CProductIdentityHolder&) = delete;

    CProductIdentity* Create() {
        m_instance = new CProductIdentity;
        return m_instance;
    }

private:
    CProductIdentity* m_instance = nullptr;
};

namespace {
constinit CProductIdentityHolder g_holder;
} // namespace

CProductIdentity* CProductIdentity::GetInstance() {
    // A function-local static is made exactly once, even when threads race for it.
    static CProductIdentity* const instance = g_holder.Create();
    return instance;
}

std::string CProductIdentity::FormVersionText(const base::VersionResource& resource) {
    const base::VersionNumbers& product = resource.productVersion;
    const std::string text =
        base::FormatTextF("Version %u.%u.%u.%u %s", product.major, product.minor, product.build,
                          product.revision, resource.comments != nullptr ? resource.comments : "");
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The version text is the real one from the start: the error log's header and the client may
// show it before any application object answers its version query.
CProductIdentity::CProductIdentity()
    : m_productName("Quendarix"), m_year("2008"), m_fullTitle("Talvenor Quendarix"),
      m_shortTitle("Quendarix Server"), m_majorVersion(kMajorVersion),
      m_minorVersion(kMinorVersion), m_debugMask(0), m_headline("Quendarix!"),
      m_versionText(FormVersionText(kVersionResource)),
      m_versionNumberText(base::FormatTextF("%d.%02d", kMajorVersion, kMinorVersion)) {
    m_lowerName = m_productName;
    std::transform(m_lowerName.begin(), m_lowerName.end(), m_lowerName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_upperName = m_productName;
    std::transform(m_upperName.begin(), m_upperName.end(), m_upperName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

std::string CProductIdentity::GetVersionText() const {
    std::lock_guard lock(m_versionMutex);
    return m_versionText;
}

void CProductIdentity::SetVersionText(const std::string& text) {
    std::lock_guard lock(m_versionMutex);
    m_versionText = text;
}
