/*
 * Name lookup and path building over the display list's sprite timelines.
 */
#include "player/Clip.h"

#include <algorithm>
#include <cctype>

std::string LowerCase(std::string s) {
    // The unsigned char parameter keeps std::tolower's argument in range for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

const std::string& CClip::Name() const {
    static const std::string kNone;
    return owner == nullptr ? kNone : owner->name;
}

std::string CClip::Path() const {
    if (parent == nullptr) {
        return "/";
    }
    const std::string up = parent->Path();
    // The root's "/" is dropped so that a child of the root gives "/a", not "//a".
    return (up == "/" ? "" : up) + "/" + Name();
}

CClip* CClip::Child(const std::string& name) const {
    const std::string want = LowerCase(name);
    for (const auto& [depth, object] : objects) {
        if (object.clip && LowerCase(object.name) == want) {
            return object.clip.get();
        }
    }
    return nullptr;
}
