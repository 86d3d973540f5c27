/*
 * Converts script values to numbers, strings and booleans by the movie's version. ToString formats
 * numbers with FormatNumber. ToBool for strings relies on ToNumber before version 7.
 */
#include "player/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

double SValue::ToNumber(int version) const {
    switch (type) {
        case EType::Number:
        case EType::Bool:
            return number;
        case EType::String: {
            const char* s = text.c_str();
            // Only leading whitespace is skipped, so "12 " does not count as a number.
            while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') {
                ++s;
            }
            char* end = nullptr;
            const double v = *s == '\0' ? 0.0 : std::strtod(s, &end);
            // All the rest must parse. "12abc" gives 0 before version 7 and NaN from version 7.
            const bool ok = *s != '\0' && end != nullptr && *end == '\0';
            if (ok) {
                return v;
            }
            return version < 7 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
        }
        case EType::Undefined:
        case EType::Null:
            return version < 7 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
        case EType::Object:
            return std::numeric_limits<double>::quiet_NaN();
    }
    return 0;
}

std::string FormatNumber(double n) {
    if (std::isnan(n)) {
        return "NaN";
    }
    if (std::isinf(n)) {
        return n > 0 ? "Infinity" : "-Infinity";
    }
    // Whole numbers below 1e15 print without decimals, and negative zero prints as "0".
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return buf[0] == '-' && buf[1] == '0' && buf[2] == '\0' ? "0" : buf;
    }
    char buf[32];
    // Up to 15 significant digits, so 0.1 prints as "0.1".
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

std::string SValue::ToString() const {
    switch (type) {
        case EType::Number:
            return FormatNumber(number);
        case EType::Bool:
            return number != 0 ? "true" : "false";
        case EType::String:
            return text;
        case EType::Null:
            return "null";
        case EType::Object:
            return "[object Object]";
        case EType::Undefined:
            // Undefined becomes the empty string.
            break;
    }
    return {};
}

bool SValue::ToBool(int version) const {
    switch (type) {
        case EType::Bool:
            return number != 0;
        case EType::Number:
            return number != 0 && !std::isnan(number);
        case EType::String:
            if (version >= 7) {
                return !text.empty();
            }
            // Before version 7, "0" and "abc" are both false. From version 7, any non-empty
            // string, "0" included, is true.
            return ToNumber(version) != 0;
        case EType::Object:
            return true;
        default:
            return false;
    }
}
