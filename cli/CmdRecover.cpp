/*
 * Runs the "recover" command, which rebuilds a project from a damaged capture file or project
 * file. The arguments give an input, an optional output and options. The input's kind is taken
 * from --project or from the file's first bytes. A request is handed to CRecovery, and its
 * askOptions callback applies the preset size and the mouse choice. On success a summary is
 * printed, and a capture's leftover narration is stored into the saved project, so the project
 * must exist before the narration step runs.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "platform/ConsolePrompter.h"
#include "project/file/Recovery.h"
#include "sound/NarrationProject.h"
#include "sound/NarrationRecorder.h"

namespace fs = std::filesystem;

namespace {

// The command name that every usage and failure message in this file carries.
constexpr std::string_view kName = "recover";

// Splits at the first 'x', and each side must be a whole number from 1 to 8192 with nothing after
// it. For example "640x480" gives 640 and 480, while "1x2x3" fails because "2x3" leaves characters
// unread and "0x480" fails the lower bound.
bool ParseSize(std::string_view text, SRecoveryOptions& options) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    auto number = [](std::string_view part, int& value) {
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        return ec == std::errc() && ptr == part.data() + part.size() && value > 0 && value <= 8192;
    };
    return number(text.substr(0, x), options.nMaxWidth) &&
           number(text.substr(x + 1), options.nMaxHeight);
}

// A project file is named ".lumo" or begins with the marker of a 64-bit picture offset table;
// anything else is taken for a capture file, which is recovered only when it begins with the
// stream signature.
bool IsProjectFile(const std::string& path) {
    // Lowered first, so ".LUMO" also counts as a project extension.
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".lumo") {
        return true;
    }
    // A file that cannot be opened, or that has fewer than eight bytes, reads short, so it is
    // treated as a capture file.
    char head[8] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && static_cast<uint8_t>(head[7]) == 0xFF;
}

// The narration that the recording of a capture file left beside it becomes the recovered
// project's first frame's sound.
int RecoverNarration(const std::string& capture, const std::string& project, bool bRawCapture,
                     IPrompter& prompter) {
    // Project-file recoveries have no narration beside them, so the saved result stands as it is.
    if (!bRawCapture) {
        return kExitOk;
    }
    // A capture without a leftover narration is a full success.
    const auto narration = FindLeftoverNarration(capture);
    if (!narration) {
        return kExitOk;
    }
    // If the repair fails, the store is never tried and the message carries no reason.
    std::string why;
    if (!RepairNarrationFile(*narration) ||
        !StoreScreenNarration(*narration, project, SNarrationSettings{}.Analysis(), prompter,
                              why)) {
        return Failure(kName, "the narration " + *narration + " was not recovered" +
                                  (why.empty() ? std::string() : ": " + why));
    }
    std::printf("narration  %s\n", ScreenNarrationName(project).c_str());
    return kExitOk;
}

}  // namespace

// Options may appear anywhere. The first plain argument is the input and the second is the output,
// and a third is an error. A trailing "--size" with no value is reported as an unknown option.
int RunRecover(std::span<const std::string> args) {
    std::string input;
    std::string output;
    std::optional<SRecoveryOptions> preset;
    bool noMouse = false;
    bool project = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" && i + 1 < args.size()) {
            preset.emplace();
            if (!ParseSize(args[++i], *preset)) {
                return UsageError(kName, "--size takes WIDTHxHEIGHT");
            }
        } else if (a == "--no-mouse") {
            noMouse = true;
        } else if (a == "--project") {
            project = true;
        } else if (a.starts_with("--")) {
            return UsageError(kName, "unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return UsageError(kName, "too many arguments");
        }
    }
    if (input.empty()) {
        return UsageError(kName, "no file given");
    }
    if (!fs::is_regular_file(input)) {
        return Failure(kName, "cannot read " + input);
    }
    // The default output sits beside the input: "dir/clip.cap" gives "dir/clip_recovered.lumo",
    // because the stem drops only the last extension.
    if (output.empty()) {
        const fs::path in(input);
        output = (in.parent_path() / (in.stem().string() + "_recovered.lumo")).string();
    }

    CConsolePrompter prompter;
    std::error_code ec;
    CRecovery recovery(prompter, fs::temp_directory_path(ec).string() + "/");
    SRecoveryRequest request;
    request.fileName = input;
    // --project forces project reading even when the first bytes lack the marker.
    request.bRawCapture = !project && !IsProjectFile(input);
    request.presetName = output;
    // The lambda captures preset and noMouse by reference; both outlive Recover. Width and height
    // are overridden only when --size was given, and CRecovery's own values are kept otherwise.
    request.askOptions = [&](SRecoveryOptions& options) {
        if (preset) {
            options.nMaxWidth = preset->nMaxWidth;
            options.nMaxHeight = preset->nMaxHeight;
        }
        options.bRecoverMouse = !noMouse;
        return true;
    };
    const SRecoveryReport report = recovery.Recover(request);
    switch (report.result) {
        case ERecoverResult::Saved:
            std::printf("recovered  %s\n", report.savedFile.c_str());
            std::printf("from       %s (%s)\n", input.c_str(),
                        request.bRawCapture ? "capture file" : "project file");
            std::printf("frames     %u\n", report.nFrames);
            std::printf("size       %dx%d\n", report.nWidth, report.nHeight);
            std::printf("skipped    %llu bytes\n",
                        static_cast<unsigned long long>(report.nSkippedBytes));
            // A narration that fails to store turns an otherwise saved recovery into a failing
            // exit code.
            return RecoverNarration(input, report.savedFile, request.bRawCapture, prompter);
        case ERecoverResult::NotACapture:
            return Failure(kName, input +
                                      " is not a capture file: it does not begin with the "
                                      "stream signature (--project reads it as a project file)");
        case ERecoverResult::CannotRead:
            return Failure(kName, "cannot read " + input);
        case ERecoverResult::Nothing:
            return Failure(kName, "nothing recoverable in " + input);
        // Every other result is reported as an unsaved project.
        default:
            return Failure(kName, "the recovered project was not saved");
    }
}
