/*
 * Composes the publish report text, reads the build number back from an earlier report and gathers
 * the talk-bubble texts for its transcript. BuildReportText writes fixed lines through
 * BuildStatusLine and Line, and ReportedBuildNumber relies on the status line being the report's
 * second line.
 */
#include "publish/package/BuildReport.h"

#include <cstdio>
#include <fstream>

#include "platform/TextCodec.h"
#include "project/model/DemoProject.h"
#include "project/model/TalkBubble.h"

namespace {

constexpr size_t kMaxTranscriptLine = 4096;

template <class... Args>
void Line(std::string& out, const char* format, Args... args) {
    // A formatted line longer than 255 bytes is cut short by snprintf instead of overrunning the
    // buffer.
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    out += line;
}

}  // namespace

std::string BuildStatusLine(int32_t buildNumber, bool cancelled) {
    char line[64];
    std::snprintf(line, sizeof line,
                  cancelled ? "Build %d terminated by user" : "Build %d successfully completed",
                  buildNumber);
    return line;
}

std::string BuildReportText(const SBuildReport& report) {
    std::string out = report.strMoviePath + "\r\n";
    out += BuildStatusLine(report.nBuildNumber, report.bCancelled) + "\r\n";
    out += "Created at: " + report.strCreatedAt + "\r\n";
    out += "Flash player required: v6.0 or above\r\n";
    Line(out, "Size: %lld KB\r\n", static_cast<long long>(report.nSizeKB));
    // Multiplied in 64 bits so that a large rate times a long playing time cannot overflow int.
    Line(out, "Total frames in main movie: %lld\r\n",
         static_cast<long long>(report.nFrameRate) * report.nPlayingSeconds);
    Line(out, "Playback frame rate: %d\r\n", report.nFrameRate);
    Line(out, "Approximate playback time: %d seconds\r\n", report.nPlayingSeconds);
    if (!report.transcript.empty()) {
        out += "\r\nAnnotated text transcript:\r\n\r\n";
        for (const std::string& text : report.transcript) {
            out += text + "\r\n";
        }
    }
    return out;
}

int32_t ReportedBuildNumber(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // The second line is the status line; when the file is missing or has no such second line, the
    // scanned text does not start with "Build" and the result is 0, as it is for a number of 0 or
    // less.
    std::getline(in, line);
    int32_t number = 0;
    return std::sscanf(line.c_str(), "Build %d ", &number) == 1 && number > 0 ? number : 0;
}

std::vector<std::string> TalkBubbleTranscript(const CDemoProject& project) {
    std::vector<std::string> texts;
    for (const CFrameInfo* frame = project.FirstFrame(); frame != nullptr; frame = frame->m_pNext) {
        // Deleted frames are not shown, so their bubbles stay out of the transcript.
        if (frame->m_bDeleted != 0) {
            continue;
        }
        const auto bubble = CTalkBubble::Of(*frame);
        if (!bubble) {
            continue;
        }
        std::string text = Utf16ToUtf8(bubble->Text());
        if (text.size() > kMaxTranscriptLine) {
            size_t cut = kMaxTranscriptLine;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so cut backs up to the lead
            // byte and resize drops that whole character; if byte 4096 is the second of a
            // three-byte character starting at 4095, 4095 bytes remain.
            while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            text.resize(cut);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}
