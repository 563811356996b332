#include "platform/dotnet/managed_text.h"

#include "platform/com/code_page.h"
#include "platform/dotnet/mono_api.h"

namespace platform::dotnet {

std::string AnsiOf(MonoString* text) {
    if (text == nullptr)
        return std::string();
    const auto* chars = reinterpret_cast<const char16_t*>(mono_string_chars(text));
    return platform::com::WideToAnsi(
        std::u16string_view(chars, static_cast<std::size_t>(mono_string_length(text))));
}

MonoString* NewMonoString(const std::string& text) {
    const std::u16string wide = platform::com::AnsiToWide(text);
    return mono_string_new_utf16(RuntimeDomain(),
                                 reinterpret_cast<const mono_unichar2*>(wide.data()),
                                 static_cast<std::int32_t>(wide.size()));
}

std::string TextOf(const ManagedString* text) {
    return AnsiOf(reinterpret_cast<MonoString*>(const_cast<ManagedString*>(text)));
}

std::vector<std::string> TextsOf(const ManagedArray* texts) {
    std::vector<std::string> result;
    auto* array = reinterpret_cast<MonoArray*>(const_cast<ManagedArray*>(texts));
    if (array == nullptr)
        return result;
    const uintptr_t count = mono_array_length(array);
    for (uintptr_t i = 0; i < count; ++i)
        result.push_back(AnsiOf(mono_array_get(array, MonoString*, i)));
    return result;
}

ManagedString* NewManagedString(const std::string& text) {
    return reinterpret_cast<ManagedString*>(NewMonoString(text));
}

} // namespace platform::dotnet
