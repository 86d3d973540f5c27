// `quillo play MOVIE.swf [--frame N --png OUT.png] [--var NAME=VALUE] [--click X,Y@FRAME]
// [--key K@FRAME] [--wav OUT.wav] [--size WxH [--scale MODE]]`: plays a movie headless in
// Quillo's own player. Without --frame it plays every frame of the movie once, drawing each;
// with --frame it stops at the N-th frame shown and can write that frame as a PNG file, at the
// stage's size or at --size with the stage placed as the scale mode says. Clicks and keys reach the
// movie right after the frame they name is shown. --wav writes the sound of every frame shown, as
// the player mixes it.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "cli/Command.h"
#include "cli/PngFile.h"
#include "cli/Subcommands.h"
#include "player/Player.h"
#include "player/PlayerError.h"
#include "player/desktop/DeviceFonts.h"
#include "player/desktop/Mp3Decoding.h"
#include "project/file/ProjectFile.h"
#include "sound/WavFile.h"

namespace {

// One scheduled input: a key press with code when key is set, otherwise a click at x,y.
struct SInput {
    bool key = false;
    double x = 0, y = 0;
    uint8_t code = 0;
};

// Like a plain number parse, but the whole text must be used and the value must be at least 1.
bool ParseCount(const std::string& text, int& out) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && out >= 1;
}

// "X,Y@FRAME" or "K@FRAME".
bool ParseAt(const std::string& text, std::string& what, int& frame) {
    // rfind takes the last '@', so the part before it may itself contain '@': "@@3" is the key "@"
    // at frame 3. "@3" is refused because nothing comes before the '@'.
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) {
        return false;
    }
    what = text.substr(0, at);
    return ParseCount(text.substr(at + 1), frame);
}

bool ParseKey(const std::string& name, uint8_t& code) {
    // Named keys map to the player's key codes, and Space maps to ' '.
    static const std::map<std::string, uint8_t> kNames = {{"Left", CPlayer::kKeyLeft},
                                                          {"Right", CPlayer::kKeyRight},
                                                          {"Home", CPlayer::kKeyHome},
                                                          {"End", CPlayer::kKeyEnd},
                                                          {"Insert", CPlayer::kKeyInsert},
                                                          {"Delete", CPlayer::kKeyDelete},
                                                          {"Backspace", CPlayer::kKeyBackspace},
                                                          {"Enter", CPlayer::kKeyEnter},
                                                          {"Up", CPlayer::kKeyUp},
                                                          {"Down", CPlayer::kKeyDown},
                                                          {"PageUp", CPlayer::kKeyPageUp},
                                                          {"PageDown", CPlayer::kKeyPageDown},
                                                          {"Tab", CPlayer::kKeyTab},
                                                          {"Escape", CPlayer::kKeyEscape},
                                                          {"Space", ' '}};
    if (const auto it = kNames.find(name); it != kNames.end()) {
        code = it->second;
        return true;
    }
    // Any other name must be a single character with a code from 32 to 127, used as its own key
    // code.
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) >= 32 &&
        static_cast<unsigned char>(name[0]) < 128) {
        code = static_cast<uint8_t>(name[0]);
        return true;
    }
    return false;
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The whole file is read. An empty file gives an empty vector, not nullopt.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void ApplyInput(CPlayer& player, const SInput& input) {
    if (input.key) {
        player.KeyPress(input.code);
        return;
    }
    // A click is a move, a press and a release, all at the same tick.
    player.MouseMove(input.x, input.y);
    player.MouseDown();
    player.MouseUp();
}

}  // namespace

int RunPlay(std::span<const std::string> args) {
    if (args.empty()) {
        return UsageError("play", "missing the movie");
    }
    int stopAt = 0;
    std::string png;
    std::string wav;
    int width = 0, height = 0;
    EScaleMode scale = EScaleMode::ShowAll;
    std::vector<std::pair<std::string, std::string>> vars;
    std::multimap<int, SInput> inputs;
    // Every option takes a value, so arguments are read in pairs after the movie. An option in
    // last place with no value is an error.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (i + 1 >= args.size()) {
            return UsageError("play", "option '" + opt + "' needs a value");
        }
        const std::string& value = args[++i];
        std::string what;
        int frame = 0;
        if (opt == "--frame") {
            if (!ParseCount(value, stopAt)) {
                return UsageError("play", "the frame must be 1 or more, not '" + value + "'");
            }
        } else if (opt == "--png") {
            png = value;
        } else if (opt == "--wav") {
            wav = value;
        } else if (opt == "--size") {
            const size_t x = value.find('x');
            if (x == std::string::npos || !ParseCount(value.substr(0, x), width) ||
                !ParseCount(value.substr(x + 1), height) || width > 8192 || height > 8192) {
                return UsageError("play",
                                  "--size takes WxH of 1 to 8192 pixels, not '" + value + "'");
            }
        } else if (opt == "--scale") {
            const auto mode = ScaleModeNamed(value);
            if (!mode) {
                return UsageError("play",
                                  "--scale takes showAll, noBorder, exactFit or noScale, "
                                  "not '" +
                                      value + "'");
            }
            scale = *mode;
        } else if (opt == "--var") {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                return UsageError("play", "--var takes NAME=VALUE, not '" + value + "'");
            }
            // The split is at the first '=', so the value may itself contain '=', but the name may
            // not be empty. Variables are set in the order given, once the player exists.
            vars.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (opt == "--click") {
            SInput input;
            char* end = nullptr;
            // strtod reads X and must stop exactly at the comma; Y must then run to the end.
            // "10.5,20@3" clicks at 10.5, 20 on frame 3, while "10,20px@3" is refused.
            if (!ParseAt(value, what, frame) || what.find(',') == std::string::npos) {
                return UsageError("play", "--click takes X,Y@FRAME, not '" + value + "'");
            }
            input.x = std::strtod(what.c_str(), &end);
            const bool xOk = end != nullptr && *end == ',';
            input.y = std::strtod(end + (xOk ? 1 : 0), &end);
            if (!xOk || end == nullptr || *end != '\0') {
                return UsageError("play", "--click takes X,Y@FRAME, not '" + value + "'");
            }
            // The multimap keeps several inputs for one frame, and they are applied in the order
            // given.
            inputs.emplace(frame, input);
        } else if (opt == "--key") {
            SInput input;
            input.key = true;
            if (!ParseAt(value, what, frame) || !ParseKey(what, input.code)) {
                return UsageError("play",
                                  "--key takes K@FRAME (a character or a key name such "
                                  "as Enter, Space, Left), not '" +
                                      value + "'");
            }
            inputs.emplace(frame, input);
        } else {
            return UsageError("play", "unknown option '" + opt + "'");
        }
    }
    // --png needs --frame because only a stop frame says which picture to write.
    if (!png.empty() && stopAt == 0) {
        return UsageError("play", "--png needs --frame");
    }
    if (!png.empty() && IsSameFile(png, args[0])) {
        return Failure("play", "will not write the picture over the movie " + args[0]);
    }
    // The WAV file may not be the movie or the PNG, so no output overwrites another file of the
    // same run.
    if (!wav.empty() && (IsSameFile(wav, args[0]) || (!png.empty() && IsSameFile(wav, png)))) {
        return Failure("play", "will not write the sound over the movie or the picture");
    }
    const std::filesystem::path moviePath(args[0]);
    const auto bytes = ReadBytes(moviePath);
    if (!bytes) {
        return Failure("play", "cannot read " + args[0]);
    }
    // Movies the movie loads are looked for beside it.
    const std::filesystem::path folder = moviePath.parent_path();
    auto loader = [folder](const std::string& url) -> std::optional<std::vector<uint8_t>> {
        // Only relative names are loaded, from the movie's folder. Names with a scheme, empty
        // names and names starting with '/' get nullopt.
        if (url.find("://") != std::string::npos || url.empty() || url[0] == '/') {
            return std::nullopt;
        }
        return ReadBytes(folder / url);
    };
    // A CPlayerError thrown while loading or playing becomes a failure with its message.
    try {
        CPlayer player(*bytes, moviePath.filename().string(), loader);
        for (const auto& [name, value] : vars) {
            player.SetVariable(name, value);
        }
        // The run lasts stopAt ticks, or as many ticks as the movie has frames when no stop is
        // given.
        const int shown = stopAt > 0 ? stopAt : player.FrameCount();
        CWavWriter sound;
        if (!wav.empty()) {
            // Sound is decoded only when a WAV is asked for. The file is 16-bit stereo PCM at the
            // player's mix rate.
            player.EnableSound(DecodeMp3Frames);
            if (!sound.Open(wav, SWavFormat::Pcm(kMixRate, 2, 16))) {
                return Failure("play", "cannot write " + wav);
            }
        }
        player.SetScaleMode(scale);
        player.SetDeviceFonts(DesktopDeviceFont);
        SPicture picture;
        // The picture has --size when given and the stage size otherwise, starting filled with 0.
        picture.Reset(width > 0 ? width : player.StageWidth(),
                      height > 0 ? height : player.StageHeight(), 0);
        // Ticks count from 1, so a tick equals the frame number just shown. Inputs come after
        // Advance, so they reach the movie right after that frame. Every tick is drawn without
        // --frame; with it, only the stop frame is.
        for (int tick = 1; tick <= shown; ++tick) {
            player.Advance();
            for (auto [it, end] = inputs.equal_range(tick); it != end; ++it) {
                ApplyInput(player, it->second);
            }
            if (stopAt == 0 || tick == stopAt) {
                player.Render(picture);
            }
            const auto& samples = player.FrameSound();
            // The sound of each tick is appended as it comes; size() * 2 turns the sample count
            // into bytes, two per sample as in the 16-bit format opened above.
            if (!wav.empty() && !sound.Write({reinterpret_cast<const uint8_t*>(samples.data()),
                                              samples.size() * 2})) {
                return Failure("play", "cannot write " + wav);
            }
        }
        // Finish must run after the last write, or the WAV file is not completed.
        if (!wav.empty() && !sound.Finish()) {
            return Failure("play", "cannot write " + wav);
        }
        std::cout << "movie " << args[0] << "\n  stage " << player.StageWidth() << " x "
                  << player.StageHeight() << "\n  frames " << player.FrameCount() << " at "
                  << player.FrameRate() << " per second\n  shown " << shown
                  << " frames, now at frame " << player.CurrentFrame()
                  << (player.Playing() ? " (playing)" : " (stopped)") << "\n";
        for (const auto& request : player.Requests()) {
            std::cout << "  request " << request.url << " -> " << request.target << "\n";
        }
        for (const auto& message : player.Messages()) {
            std::cout << "  skipped: " << message << "\n";
        }
        if (!png.empty()) {
            // The top byte of each pixel is cleared, giving the 0x00RRGGBB form passed to
            // WritePngFile.
            std::vector<uint32_t> rgb(picture.pixels.size());
            for (size_t i = 0; i < rgb.size(); ++i) {
                rgb[i] = picture.pixels[i] & 0x00FFFFFFu;
            }
            if (!WritePngFile(png, rgb, picture.width, picture.height)) {
                return Failure("play", "cannot write " + png);
            }
            std::cout << "  picture " << png << "\n";
        }
        if (!wav.empty()) {
            std::cout << "  sound " << wav << "\n";
        }
    } catch (const CPlayerError& error) {
        return Failure("play", error.what());
    }
    return kExitOk;
}
