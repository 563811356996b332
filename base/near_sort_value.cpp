#include "base/near_sort_value.h"

#include "platform/com/code_page.h"

namespace {

constexpr double kNoDistance = 1e26;

// Upper case of a code page 1252 character: ASCII letters, the accented letters and the letters
// of the 0x80 block that have an upper-case form.
unsigned char to_upper(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return static_cast<unsigned char>(c - 0x10);
    if (c == 0xFF)
        return 0x9F;
    return c;
}

} // namespace

NearSortValue::NearSortValue(const char16_t* value) {
    Reset();
    if (value == nullptr)
        return;
    m_value = platform::com::WideToAnsi(value);
    m_upperValue = m_value;
    for (char& c : m_upperValue)
        c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
}

void NearSortValue::Reset() {
    m_bestDistance[0] = m_bestDistance[1] = kNoDistance;
    m_bestPosition[0] = m_bestPosition[1] = -1;
    m_value.clear();
    m_upperValue.clear();
}

double NearSortValue::Distance(int mode, const char* candidate) const {
    const std::string& value = mode == 0 ? m_value : m_upperValue;
    double distance = 0;
    bool ended = false;
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = ended ? 0 : static_cast<unsigned char>(candidate[i]);
        ended = ended || c == 0;
        if (value[i] == '?')
            continue;
        if (mode == 1)
            c = to_upper(c);
        const int d = static_cast<unsigned char>(value[i]) - c;
        distance = distance == 0 ? d : 256 * distance + d;
    }
    return distance;
}

int NearSortValue::Offer(const char* candidate, int position) {
    if (m_value.empty() || candidate == nullptr)
        return -1;
    for (int mode = 0; mode < 2; ++mode) {
        if (m_bestDistance[mode] == 0)
            continue;
        const double distance = Distance(mode, candidate);
        if (distance >= 0 && distance <= m_bestDistance[mode]) {
            m_bestDistance[mode] = distance;
            m_bestPosition[mode] = position;
        }
    }
    for (int mode = 0; mode < 2; ++mode)
        if (m_bestDistance[mode] == 0)
            return mode;
    return -1;
}

int NearSortValue::BestPosition() const {
    if (m_value.empty())
        return -1;
    if (m_bestDistance[0] == 0)
        return m_bestPosition[0];
    if (m_bestDistance[1] == 0)
        return m_bestPosition[1];
    return m_bestDistance[1] < m_bestDistance[0] ? m_bestPosition[1] : m_bestPosition[0];
}
