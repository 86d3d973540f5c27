// `quillo speak TEXT OUT.wav [--voice V] [--markup]`: the speech of a text as the publisher
// renders it for a talk bubble.
#include <QString>
#include <cstdio>
#include <sstream>
#include <vector>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "sound/speech/SpeechService.h"

// Options may appear anywhere. The first plain argument is the text and the second is the output
// WAV, and a trailing "--voice" with no value is a usage error.
int RunSpeak(std::span<const std::string> args) {
    std::string voice;
    bool bMarkup = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--voice") {
            if (i + 1 >= args.size()) {
                return UsageError("speak", "--voice needs a voice name");
            }
            voice = args[++i];
        } else if (args[i] == "--markup") {
            bMarkup = true;
        } else if (args[i].starts_with("--")) {
            return UsageError("speak", "unknown option '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        return UsageError("speak",
                          positional.size() < 2 ? "missing arguments" : "too many arguments");
    }
    const std::string& out = positional[1];
    // The UTF-8 argument is turned into UTF-16 through QString before it is parsed as text or
    // markup.
    const SSpeechText text =
        SpeechTextFrom(QString::fromStdString(positional[0]).toStdU16String(), bMarkup);
    // Notes from parsing are shown on stderr one per line before rendering, and they do not stop
    // it.
    std::istringstream notes(text.notes);
    for (std::string line; std::getline(notes, line);) {
        std::fprintf(stderr, "quillo speak: %s\n", line.c_str());
    }
    std::string why;
    // kFailed falls to the messages below. When no reason was given, the generic message asks
    // whether a named voice is installed.
    switch (RenderSpeechText(text, out, voice, &why)) {
        case ESpeechResult::kOk:
            return kExitOk;
        case ESpeechResult::kUnavailable:
            return Failure("speak", kSpeechStartError);
        case ESpeechResult::kFailed:
            break;
    }
    if (!why.empty()) {
        return Failure("speak", why);
    }
    return Failure("speak",
                   "nothing was spoken into " + out +
                       (voice.empty() ? "" : " (is the voice '" + voice + "' installed?)"));
}
