// Values of the movie's scripts: numbers, strings, booleans and the few objects they make.
#pragma once

#include <map>
#include <memory>
#include <string>

struct SValue;

struct SScriptObject {
    std::string className;
    std::map<std::string, SValue> properties;
};

struct SValue {
    enum class EType : uint8_t { Undefined, Null, Bool, Number, String, Object };
    EType type = EType::Undefined;
    double number = 0;
    std::string text;
    std::shared_ptr<SScriptObject> object;

    static SValue Number(double n) { return {EType::Number, n, {}, {}}; }
    static SValue String(std::string s) { return {EType::String, 0, std::move(s), {}}; }
    static SValue Bool(bool b) { return {EType::Bool, b ? 1.0 : 0.0, {}, {}}; }

    // Conversions as the movie's version defines them: before version 7 an empty or
    // non-numeric string is 0.
    double ToNumber(int version) const;
    std::string ToString() const;
    bool ToBool(int version) const;
};

std::string FormatNumber(double n);
