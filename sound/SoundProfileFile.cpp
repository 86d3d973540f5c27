/*
 * Reads and writes the five-number profile text. Reading takes at most the first 4096 bytes and
 * parses five whitespace-separated words into A, C, B, D and E in that order. It fails when any
 * word is missing or is not wholly a number. Writing builds the same text, one value a line, and
 * replaces the file through a ".part" temporary.
 */
#include "sound/SoundProfileFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// The file is a few lines; anything much longer is not a profile.
constexpr std::streamsize kMaxProfileBytes = 4096;

// The next whitespace-separated word of `text`, removed from it.
std::string_view NextWord(std::string_view& text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    // For the last word find_first_of gives npos, which the min turns into the remaining length.
    const size_t end = std::min(text.find_first_of(" \t\r\n"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

template <typename T>
bool Parse(std::string_view& text, T& value) {
    const std::string_view word = NextWord(text);
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "12" parses, while "12x" or an empty word fails. from_chars
    // ignores the locale, so a gain written with "." reads back the same.
    return !word.empty() && ec == std::errc() && ptr == word.data() + word.size();
}

}  // namespace

std::optional<SSoundProfile> ReadSoundProfileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content(kMaxProfileBytes, '\0');
    in.read(content.data(), kMaxProfileBytes);
    // A longer file is cut at 4096 bytes, and any words after the fifth are ignored.
    content.resize(static_cast<size_t>(in.gcount()));
    std::string_view text = content;
    SSoundProfile p;
    if (Parse(text, p.nBlend) && Parse(text, p.nFoundSilence) && Parse(text, p.nSilence) &&
        Parse(text, p.fGain) && Parse(text, p.nZeroOffset)) {
        return p;
    }
    return std::nullopt;
}

bool WriteSoundProfileFile(const std::string& path, const SSoundProfile& p) {
    // The gain is written with six decimals whatever the process's locale.
    char gain[64];
    const auto [end, ec] =
        std::to_chars(gain, gain + sizeof gain, p.fGain, std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        return false;
    }
    const std::string text = std::to_string(p.nBlend) + "\n" + std::to_string(p.nFoundSilence) +
                             "\n" + std::to_string(p.nSilence) + "\n" + std::string(gain, end) +
                             "\n" + std::to_string(p.nZeroOffset) + "\n";
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the check makes a failed write show in the stream state while the
        // temporary can still be removed.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec2;
    std::filesystem::rename(temp, path, ec2);
    if (ec2) {
        // A failed rename leaves any existing profile untouched and removes the temporary. ec2 is
        // reused because the result is false either way.
        std::filesystem::remove(temp, ec2);
        return false;
    }
    return true;
}
