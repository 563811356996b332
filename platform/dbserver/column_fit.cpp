#include "platform/dbserver/column_fit.h"

namespace platform::dbserver {

namespace {

constexpr std::string_view kTextCheck = "vtl_text_fits";
constexpr std::string_view kNumberCheck = "vtl_number_fits";

} // namespace

std::string TextFitCheck(const std::string& column, long long length) {
    return " CONSTRAINT " + std::string(kTextCheck) + " CHECK (length(" + column +
           ") <= " + std::to_string(length) + ")";
}

std::string NumberFitCheck(const std::string& column, int precision, int scale) {
    // Integers compare exactly; the limit as an integer while it is one.
    const int digits = precision - scale;
    const std::string limit = digits <= 18 ? "1" + std::string(static_cast<size_t>(digits), '0')
                                           : "1e" + std::to_string(digits);
    return " CONSTRAINT " + std::string(kNumberCheck) + " CHECK (CASE typeof(" + column +
           ") WHEN 'integer' THEN abs(" + column + ") < " + limit + " WHEN 'real' THEN abs(round(" +
           column + ", " + std::to_string(scale) + ")) < " + limit + " ELSE 1 END)";
}

FitFailure FitFailureOf(std::string_view message) {
    const size_t colon = message.find(": ");
    const std::string_view name =
        colon == std::string_view::npos ? std::string_view() : message.substr(colon + 2);
    if (name == kTextCheck)
        return FitFailure::Text;
    if (name == kNumberCheck)
        return FitFailure::Number;
    return FitFailure::None;
}

} // namespace platform::dbserver
