/*
 * Turns a document's file sizes and times into one line of text and back. ReplFileInfoText writes
 * the site and then every map entry; ConvertDBInfoToReplFileInfo resets the table, takes the site
 * through ReplFileInfoSite and cuts one parenthesised group after another off a view of the text.
 * The view only moves over the caller's characters and leaves them unchanged. A group that cannot
 * be read leaves its entry and the later ones as Reset made them.
 */
#include "jobs/repl_file_info.h"

#include <optional>
#include <string>

namespace {

bool IsBlank(char16_t c) {
    return c <= u' ';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next blank-separated word of the text, which is consumed up to the word's end.
std::u16string_view NextWord(std::u16string_view& text) {
    text = Trimmed(text);
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::u16string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// An unsigned 32-bit decimal made of digits only.
std::optional<std::uint32_t> Unsigned32(std::u16string_view word) {
    if (word.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char16_t c : word) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the word is:
        // 4294967295 passes, 4294967296 gives none.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The decimal text of a number, as the "C" locale writes it.
std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

void ReplFileInfo::Reset() {
    entries.clear();
    for (int n = 0; n < kFileCount; ++n)
        entries[n] = ReplFileInfoEntry{};
}

ReplFileInfoEntry ReplFileInfo::At(int n) const {
    const auto found = entries.find(n);
    return found != entries.end() ? found->second : ReplFileInfoEntry{};
}

std::u16string ReplFileInfoText(std::u16string_view site, const ReplFileInfo& table) {
    std::u16string text = u"(" + std::u16string(site) + u")";
    for (const auto& [n, entry] : table.entries)
        text += u" (" + Decimal(n) + u"=" + Decimal(entry.time) + u" " + Decimal(entry.size) + u")";
    return text;
}

std::u16string ReplFileInfoSite(std::u16string_view text) {
    text = Trimmed(text);
    const size_t close = text.find(u')');
    if (text.empty() || text.front() != u'(' || close == std::u16string_view::npos)
        return std::u16string();
    return std::u16string(Trimmed(text.substr(1, close - 1)));
}

bool ConvertDBInfoToReplFileInfo(std::u16string_view text, ReplFileInfo& table) {
    table.Reset();
    const std::u16string site = ReplFileInfoSite(text);
    if (site.empty())
        return false;
    // A site was found, so a closing parenthesis exists; without that check npos + 1 would be 0
    // and nothing would be removed.
    text.remove_prefix(text.find(u')') + 1);
    for (int n = 0; n < ReplFileInfo::kFileCount; ++n) {
        const size_t open = text.find(u'(');
        if (open == std::u16string_view::npos)
            break;
        const size_t end = text.find(u')', open + 1);
        if (end == std::u16string_view::npos)
            break;
        std::u16string_view group = text.substr(open + 1, end - open - 1);
        text.remove_prefix(end + 1);
        // The group's own number is not used: groups are taken in order.
        const size_t equals = group.find(u'=');
        if (equals == std::u16string_view::npos)
            break;
        group.remove_prefix(equals + 1);
        // For the group "0=100 2048" the words after the equals sign give time 100 and size 2048;
        // a missing word comes back empty and Unsigned32 refuses it.
        const std::optional<std::uint32_t> time = Unsigned32(NextWord(group));
        const std::optional<std::uint32_t> size = Unsigned32(NextWord(group));
        if (!time || !size)
            break;
        // The text has the time first but the entry declares size before time, so the order turns
        // round here.
        table.entries[n] = ReplFileInfoEntry{site, *size, *time};
    }
    return true;
}
