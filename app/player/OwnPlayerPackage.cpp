/*
 * Reads the records appended to a published player executable and turns them into an
 * SOwnPlayerPackage. The settings record is parsed as newline-separated lines, the movie record's
 * descriptor is kept, and support-file records are collected in order. ReadOwnPlayerPackage has to
 * succeed before ReadCarriedMovie or SupportFile is used, since both read bytes back from
 * package.file through the stored records. SupportFile links a script's requested address to a
 * record in two steps: it matches file names against the settings' support paths, then looks for
 * the record named after that path's index.
 */
#include "app/player/OwnPlayerPackage.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

constexpr int32_t kLargestSide = 32768;
constexpr int32_t kMostSupportFiles = 65535;

// Accepts only a whole line that is a decimal integer in [low, high]. Leading spaces, a '+',
// trailing text such as "\r", and overflow all fail. For example, "640" passes for 1..32768, but
// "640 " fails because the parse stops before the space.
bool ParseNumber(const std::string& line, int32_t low, int32_t high, int32_t& out) {
    const auto res = std::from_chars(line.data(), line.data() + line.size(), out);
    return res.ec == std::errc() && res.ptr == line.data() + line.size() && out >= low &&
           out <= high;
}

// The last part of an address or path, without a query.
std::string FileNameOf(std::string url) {
    url = url.substr(0, url.find_first_of("?#"));
    const size_t slash = url.find_last_of("/\\");
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

// Line layout: width, height, scale divisor, full-screen flag, right-click flag, support count,
// about text, play address, then exactly that many support paths. A count of 2 therefore needs 10
// lines.
bool ParsePlayerSettings(const std::string& text, SPlayerSettings& settings,
                         std::vector<std::string>& supportPaths) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // getline makes no extra empty line after a final '\n', so the lines equal the newlines.
    // Requiring that final '\n' rejects a text whose last line was cut short.
    if (lines.size() < 8 || text.empty() || text.back() != '\n') {
        return false;
    }
    int32_t fullScreen = 0, rightClick = 0, count = 0;
    // Fields of settings may already be written when a later line fails. The count is at most
    // 65535, so 8 + count cannot overflow.
    if (!ParseNumber(lines[0], 1, kLargestSide, settings.nWidth) ||
        !ParseNumber(lines[1], 1, kLargestSide, settings.nHeight) ||
        !ParseNumber(lines[2], 1, 20, settings.nScaleDivisor) ||
        !ParseNumber(lines[3], 0, 1, fullScreen) || !ParseNumber(lines[4], 0, 1, rightClick) ||
        !ParseNumber(lines[5], 0, kMostSupportFiles, count) || lines.size() != 8 + size_t(count)) {
        return false;
    }
    settings.bFullScreen = fullScreen == 1;
    settings.bRightClickHotspots = rightClick == 1;
    settings.strAboutText = lines[6];
    settings.strPlayUrl = lines[7];
    // Replaces whatever supportPaths held; it does not append.
    supportPaths.assign(lines.begin() + 8, lines.end());
    return true;
}

// Makes one pass over the records. A movie record that appears later replaces an earlier one,
// support records are kept in order, and unknown kinds are skipped.
bool ReadOwnPlayerPackage(const std::filesystem::path& file, SOwnPlayerPackage& package,
                          std::string& why) {
    std::vector<SPayloadRecord> records;
    if (!ReadPayload(file, records, why)) {
        return false;
    }
    package.file = file;
    bool settings = false;
    for (const SPayloadRecord& record : records) {
        switch (record.kind) {
            case EPayloadKind::Settings:
                // A second settings record, or one larger than 1 << 20 bytes (1 MiB), is reported
                // with the same "damaged" message as a parse failure.
                if (settings || record.size > 1 << 20 ||
                    !ParsePlayerSettings(PayloadRecordData(file, record), package.settings,
                                         package.supportPaths)) {
                    why = "the player's settings in " + file.string() + " are damaged";
                    return false;
                }
                settings = true;
                break;
            case EPayloadKind::Movie:
                package.movie = record;
                break;
            case EPayloadKind::SupportFile:
                package.supportRecords.push_back(record);
                break;
            default:
                break;
        }
    }
    if (!settings) {
        why = file.string() + " carries no player settings: it is not a published demo";
        return false;
    }
    // A package with no movie record is still accepted when the settings give a play address, so
    // package.movie may be empty after success.
    if (!package.movie && package.settings.strPlayUrl.empty()) {
        why = file.string() + " carries no movie";
        return false;
    }
    return true;
}

bool ReadCarriedMovie(const SOwnPlayerPackage& package, std::vector<uint8_t>& movie,
                      std::string& why) {
    // The declared size is checked against kLargestMovie (512 MiB) before anything is read. A
    // short read is caught next by comparing lengths.
    if (!package.movie || package.movie->size > kLargestMovie) {
        why = "the movie in " + package.file.string() + " is missing or too large";
        return false;
    }
    const std::string data = PayloadRecordData(package.file, *package.movie);
    if (data.size() != package.movie->size) {
        why = "cannot read the movie in " + package.file.string();
        return false;
    }
    movie.assign(data.begin(), data.end());
    return true;
}

std::optional<std::vector<uint8_t>> SOwnPlayerPackage::SupportFile(const std::string& url) const {
    const std::string name = FileNameOf(url);
    if (name.empty()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < supportPaths.size(); ++i) {
        if (FileNameOf(supportPaths[i]) != name) {
            continue;
        }
        const std::string recordName = "supportfile" + std::to_string(i);
        for (const SPayloadRecord& record : supportRecords) {
            // Records over kLargestMovie are passed over rather than read, and the search goes on
            // with the next matching path.
            if (record.name == recordName && record.size <= kLargestMovie) {
                const std::string data = PayloadRecordData(file, record);
                return std::vector<uint8_t>(data.begin(), data.end());
            }
        }
    }
    return std::nullopt;
}
