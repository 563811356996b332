#include "base/secret_mask.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

thread_local std::vector<std::string> t_secrets;

} // namespace

ScopedSecret::ScopedSecret(std::string text) : m_text(std::move(text)) {
    if (!m_text.empty())
        t_secrets.push_back(m_text);
}

ScopedSecret::~ScopedSecret() {
    if (m_text.empty())
        return;
    const auto held = std::find(t_secrets.rbegin(), t_secrets.rend(), m_text);
    if (held != t_secrets.rend())
        t_secrets.erase(std::next(held).base());
}

std::string MaskSecrets(std::string text) {
    if (t_secrets.empty())
        return text;
    // A secret that contains another is replaced whole.
    std::vector<std::string> secrets = t_secrets;
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : secrets) {
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}
