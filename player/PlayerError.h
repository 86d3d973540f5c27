// The error that stops reading or playing a movie: damaged or foreign input.
#pragma once

#include <stdexcept>
#include <string>

class CPlayerError : public std::runtime_error {
public:
    explicit CPlayerError(const std::string& what) : std::runtime_error(what) {}
};
