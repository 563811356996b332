#include "session/vantrel_user.h"

#include "base/error_log.h"

std::string CVANTRELUser::GetProductInfo(int id) const {
    switch (id) {
    case 3:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.7";
    case 13:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.5";
    case 113:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.0";
    case 1113:
        return "SOFTWARE\\Talvenor\\Quendarix\\4.0";
    case 6:
        return "QuendarixConfigEditor:{5FAAD61F-A0B9-4E3A-9A57-62B0C34127B6}";
    case 7:
        return "Version 5.3.0.0";
    default: {
        // The headline, the version text, the executable path and the product name are the
        // error log's product texts; they are kept in one place.
        std::string text;
        return product_info(text, id);
    }
    }
}
