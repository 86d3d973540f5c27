/*
 * Turns talk-bubble markup, given as UTF-16, into an SSML speak document: text between tags is
 * escaped and copied, and each tag is split by ParseTag and mapped by ElementFor to an SSML
 * opening and closing pair that is pushed onto a stack. A closing tag pops the stack down to and
 * including the newest entry of its name, closing anything opened inside it, and whatever remains
 * open is closed at the end. Silence tags become breaks bounded to kMaxSilenceMs, noting any
 * bounding. Empty rate, pitch and volume tags are stacked with no name, so only an enclosing
 * element's closing or the end of the text closes them.
 */
#include "sound/speech/SpeechMarkup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/TextCodec.h"

namespace {

// Keys are lowered but values are kept as written, in order, with duplicates kept.
struct STag {
    std::string name;  // lower case
    bool bClosing = false;
    bool bEmpty = false;  // ends with "/>"
    std::vector<std::pair<std::string, std::string>> attributes;

    // A value beyond int's range, which WideNumber caps, gives nullopt here, so the attribute is
    // ignored, e.g. speed="99999999999".
    std::optional<int> Number(std::string_view key) const {
        const std::optional<long long> wide = WideNumber(key);
        if (wide && *wide >= std::numeric_limits<int>::min() &&
            *wide <= std::numeric_limits<int>::max()) {
            return static_cast<int>(*wide);
        }
        return std::nullopt;
    }

    // A number too large for its type is the type's limit, so that it can be bounded.
    std::optional<long long> WideNumber(std::string_view key) const {
        // Each attribute with the key is tried in order, and one whose value is not wholly an
        // integer is skipped, so msec="5ms" msec="5" gives 5. A leading '+' is stepped over
        // because from_chars does not accept it.
        for (const auto& [k, v] : attributes) {
            if (k == key) {
                long long value = 0;
                const char* begin = v.data();
                if (!v.empty() && v[0] == '+') {
                    ++begin;
                }
                auto res = std::from_chars(begin, v.data() + v.size(), value);
                // An empty value, or a lone '+', leaves begin at the end with a parse error, so it
                // also falls through to the next attribute.
                if (res.ptr != v.data() + v.size()) {
                    continue;
                }
                // On overflow from_chars still consumes every digit, so the sign at begin picks
                // which limit is returned.
                if (res.ec == std::errc::result_out_of_range) {
                    return *begin == '-' ? std::numeric_limits<long long>::min()
                                         : std::numeric_limits<long long>::max();
                }
                if (res.ec == std::errc()) {
                    return value;
                }
            }
        }
        return std::nullopt;
    }
};

// Only ASCII letters change; other bytes, including UTF-8 sequences, are copied as they are.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Non-ASCII bytes count as name characters, so a name can hold any UTF-8 letter.
bool IsNameChar(char c) {
    return !IsSpace(c) && c != '=' && c != '/' && c != '>' && c != '"' && c != '\'';
}

// The body is the text between '<' and '>'. A leading '/' marks a closing tag; a trailing '/'
// after optional spaces marks an empty tag and is cut off before the name and attributes are read.
STag ParseTag(std::string_view body) {
    STag tag;
    std::size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < body.size() && IsSpace(body[pos])) {
            ++pos;
        }
    };
    skipSpace();
    if (pos < body.size() && body[pos] == '/') {
        tag.bClosing = true;
        ++pos;
    }
    std::size_t end = body.size();
    while (end > pos && IsSpace(body[end - 1])) {
        --end;
    }
    if (end > pos && body[end - 1] == '/') {
        tag.bEmpty = true;
        body = body.substr(0, end - 1);
    }
    skipSpace();
    const std::size_t nameStart = pos;
    while (pos < body.size() && IsNameChar(body[pos])) {
        ++pos;
    }
    tag.name = AsciiLower(body.substr(nameStart, pos - nameStart));
    // Each pass reads a key and, after an '=', a value: a quoted value runs to the matching quote
    // or to the end, an unquoted one to the next space. A key with no '=' gets an empty value.
    while (pos < body.size()) {
        skipSpace();
        const std::size_t keyStart = pos;
        while (pos < body.size() && IsNameChar(body[pos])) {
            ++pos;
        }
        std::string key = AsciiLower(body.substr(keyStart, pos - keyStart));
        skipSpace();
        std::string value;
        if (pos < body.size() && body[pos] == '=') {
            ++pos;
            skipSpace();
            if (pos < body.size() && (body[pos] == '"' || body[pos] == '\'')) {
                const char quote = body[pos++];
                const std::size_t close = body.find(quote, pos);
                const std::size_t valueEnd = close == std::string_view::npos ? body.size() : close;
                value = std::string(body.substr(pos, valueEnd - pos));
                pos = close == std::string_view::npos ? body.size() : close + 1;
            } else {
                const std::size_t valueStart = pos;
                while (pos < body.size() && !IsSpace(body[pos])) {
                    ++pos;
                }
                value = std::string(body.substr(valueStart, pos - valueStart));
            }
        }
        // A character that cannot start a key, such as a lone '=' or quote, leaves the key empty;
        // stepping over it keeps the loop advancing.
        if (key.empty()) {
            if (pos < body.size()) {
                ++pos;  // a stray character
            }
            continue;
        }
        tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return tag;
}

// A speed or pitch step of -10 to 10 as a percentage; each 10 steps triple or third the rate.
int RatePercent(int steps) {
    // For example 5 steps give 100 * 3^0.5 = 173.2, so 173; -10 gives 33 and 10 gives 300.
    steps = std::clamp(steps, -10, 10);
    return static_cast<int>(std::lround(100.0 * std::pow(3.0, steps / 10.0)));
}

// Zero and positive values get a '+', so 0 becomes "+0".
std::string Signed(int value) {
    return (value >= 0 ? "+" : "") + std::to_string(value);
}

// The SSML element a known tag opens (without the brackets) and how it ends; empty when the tag
// is not known or carries no usable value.
struct SElement {
    std::string open;
    std::string close;
};

// The absolute attribute is tried before the relative one, and both go through the same bounds.
// Each pitch step is 5%, so middle="-3" gives "-15%"; volume is clamped to 0 to 100.
std::optional<SElement> ElementFor(const STag& tag) {
    if (tag.name == "rate") {
        if (auto speed = tag.Number("absspeed")) {
            return SElement{"<prosody rate=\"" + std::to_string(RatePercent(*speed)) + "%\">",
                            "</prosody>"};
        }
        if (auto speed = tag.Number("speed")) {
            return SElement{"<prosody rate=\"" + std::to_string(RatePercent(*speed)) + "%\">",
                            "</prosody>"};
        }
    } else if (tag.name == "pitch") {
        std::optional<int> middle = tag.Number("absmiddle");
        if (!middle) {
            middle = tag.Number("middle");
        }
        if (middle) {
            return SElement{"<prosody pitch=\"" + Signed(std::clamp(*middle, -10, 10) * 5) + "%\">",
                            "</prosody>"};
        }
    } else if (tag.name == "volume") {
        if (auto level = tag.Number("level")) {
            return SElement{
                "<prosody volume=\"" + std::to_string(std::clamp(*level, 0, 100)) + "%\">",
                "</prosody>"};
        }
    } else if (tag.name == "emph") {
        return SElement{"<emphasis>", "</emphasis>"};
    } else if (tag.name == "spell") {
        return SElement{"<say-as interpret-as=\"characters\">", "</say-as>"};
    }
    return std::nullopt;
}

// One entry of the stack of open SSML elements, with the text that closes it.
struct SOpen {
    std::string name;  // empty for a setting that lasts to the end of its enclosing element
    std::string close;
};

}  // namespace

std::string SpeechMarkupToSsml(std::u16string_view markup, std::string* pNotes) {
    const std::string text = Utf16ToUtf8(markup);
    std::string out = "<speak>";
    std::vector<SOpen> open;
    auto closeFrom = [&](std::size_t index) {
        while (open.size() > index) {
            out += open.back().close;
            open.pop_back();
        }
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A '<' with no later '>' ends the parsing, and the rest, '<' included, is escaped as
        // text; a '>' with no '<' before it is plain text.
        const std::size_t lt = text.find('<', pos);
        const std::size_t gt = lt == std::string::npos ? std::string::npos : text.find('>', lt);
        if (lt == std::string::npos || gt == std::string::npos) {
            out += MarkupEscaped(std::string_view(text).substr(pos));
            break;
        }
        out += MarkupEscaped(std::string_view(text).substr(pos, lt - pos));
        pos = gt + 1;
        const STag tag = ParseTag(std::string_view(text).substr(lt + 1, gt - lt - 1));
        // A tag with no name, such as "<>" or "</ >", is dropped and the text around it kept.
        if (tag.name.empty()) {
            continue;
        }
        if (tag.bClosing) {
            // Searched newest first; a closing tag matching no open element is ignored.
            for (std::size_t i = open.size(); i-- > 0;) {
                if (open[i].name == tag.name) {
                    closeFrom(i);
                    break;
                }
            }
            continue;
        }
        // A silence tag opens nothing, whether or not it is empty; one without a usable msec
        // writes nothing. For example msec="90000" gives a 60000 ms break and a note.
        if (tag.name == "silence") {
            if (auto ms = tag.WideNumber("msec")) {
                const long long bounded = std::clamp<long long>(*ms, 0, kMaxSilenceMs);
                if (bounded != *ms && pNotes) {
                    *pNotes += "a silence of " + std::to_string(*ms) + " ms is made " +
                               std::to_string(bounded) + " ms long (silences last 0 to " +
                               std::to_string(kMaxSilenceMs) + " ms)\n";
                }
                out += "<break time=\"" + std::to_string(bounded) + "ms\"/>";
            }
            continue;
        }
        const std::optional<SElement> element = ElementFor(tag);
        if (!element) {
            continue;
        }
        // An empty emph or spell tag would enclose no text, so it is dropped.
        if (tag.bEmpty && (tag.name == "emph" || tag.name == "spell")) {
            continue;
        }
        out += element->open;
        // An empty rate, pitch or volume tag changes the voice for the rest of its element.
        open.push_back({tag.bEmpty ? std::string() : tag.name, element->close});
    }
    // Everything still open closes, newest first, before the document ends.
    closeFrom(0);
    out += "</speak>";
    return out;
}
