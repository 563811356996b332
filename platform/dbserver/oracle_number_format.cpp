#include "platform/dbserver/oracle_number_format.h"

#include <cctype>

namespace platform::dbserver {

namespace {

using Outcome = FormattedNumber::Outcome;

// The parts of a served format model.
struct Model {
    bool leading_sign = false, trailing_sign = false, dollar = false;
    std::string whole;   // its elements before the point: '9' for 9 and 0, ',' for , and G
    size_t fraction = 0; // its digits after the point
    bool point = false;
};

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The model of the format, or the outcome that refuses it.
Outcome ReadModel(std::string_view format, Model& model) {
    size_t i = 0;
    if (format.size() >= 2 && Upper(format[0]) == 'F' && Upper(format[1]) == 'M')
        i = 2;
    if (i < format.size() && Upper(format[i]) == 'S') {
        model.leading_sign = true;
        ++i;
    }
    if (i < format.size() && format[i] == '$') {
        model.dollar = true;
        ++i;
    }
    bool digits = false;
    for (; i < format.size(); ++i) {
        const char c = Upper(format[i]);
        if (c == '9' || c == '0') {
            digits = true;
            if (model.point)
                ++model.fraction;
            else
                model.whole += '9';
        } else if ((c == ',' || c == 'G') && !model.point && digits) {
            model.whole += ',';
        } else if ((c == '.' || c == 'D') && !model.point) {
            model.point = true;
        } else if (c == 'S' && i + 1 == format.size() && !model.leading_sign) {
            model.trailing_sign = true;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '$') {
            // Elements Oracle knows that are not served here (EEEE, MI, PR, X, L, V, ...).
            return Outcome::NotServed;
        } else {
            return Outcome::BadFormat;
        }
    }
    if (!digits && model.fraction == 0)
        return Outcome::BadFormat;
    if (!model.whole.empty() && model.whole.back() == ',')
        return Outcome::BadFormat;
    return Outcome::Number;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

FormattedNumber ReadFormattedNumber(std::string_view text, std::string_view format) {
    FormattedNumber result;
    Model model;
    result.outcome = ReadModel(format, model);
    if (result.outcome != Outcome::Number)
        return result;
    result.outcome = Outcome::NotANumber;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (model.leading_sign || !model.trailing_sign) {
        // Without S a minus may lead; with a leading S a sign must.
        if (!text.empty() && (text.front() == '-' || (model.leading_sign && text.front() == '+'))) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        } else if (model.leading_sign) {
            return result;
        }
    } else {
        if (text.empty() || (text.back() != '-' && text.back() != '+'))
            return result;
        negative = text.back() == '-';
        text.remove_suffix(1);
    }
    if (model.dollar) {
        if (text.empty() || text.front() != '$')
            return result;
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if ((point != std::string_view::npos && !model.point) || fraction.size() > model.fraction)
        return result;
    // The whole digits from the right, each against the model's element there.
    std::string digits;
    size_t element = model.whole.size();
    for (size_t k = whole.size(); k-- > 0;) {
        if (element == 0)
            return result;
        const char expected = model.whole[--element];
        if (whole[k] == ',' ? expected != ',' : !IsDigit(whole[k]) || expected != '9')
            return result;
        if (whole[k] != ',')
            digits.insert(digits.begin(), whole[k]);
    }
    for (const char c : fraction) {
        if (!IsDigit(c))
            return result;
    }
    if (digits.empty() && fraction.empty())
        return result;
    result.plain = (negative ? "-" : "") + (digits.empty() ? std::string("0") : digits) +
                   (fraction.empty() ? std::string() : "." + std::string(fraction));
    result.outcome = Outcome::Number;
    return result;
}

} // namespace platform::dbserver
