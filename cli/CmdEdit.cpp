// `quillo edit FILE.lumo --frame N ...`: puts a talk bubble, a hotspot (with the picture or movie
// file of an "Image" or "Flash Movie" hotspot), a chapter heading or a sound on one frame without
// the desktop program and saves the project in place. A sound (`--sound FILE`, on frame 1 unless
// --frame says otherwise) plays synchronised over the frames it lasts, or with --background as
// the background sound from that frame on (--loop repeats it); --volume sets its volume in
// percent. Every value is checked
// before the project is touched, so a refused edit leaves the file as it was.
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "platform/ConsolePrompter.h"
#include "platform/TextCodec.h"
#include "project/file/ProjectFile.h"
#include "project/model/BubbleStyle.h"
#include "project/model/Chapter.h"
#include "project/model/DemoProject.h"
#include "project/model/Hotspot.h"
#include "project/model/SoundSync.h"
#include "project/model/StyleNames.h"
#include "project/model/TalkBubble.h"
#include "publish/PictureFile.h"
#include "sound/SoundFile.h"

namespace {

// Command name passed to UsageError and Failure for their messages.
constexpr std::string_view kName = "edit";
// Upper bound of each --image-scale percentage; it and kMaxImageFade keep the values inside
// int16_t when ApplyImage stores them.
constexpr int32_t kMaxImagePercent = 1000;
constexpr int32_t kMaxImageFade = 6000;  // a minute
// Size mode stored when the scale is not one of the listed sizes, which take modes 0 to 9.
constexpr int16_t kCustomImageSize = 10;

// The whole text must be a decimal int32_t. from_chars refuses a leading '+' or space and an
// out-of-range number, and trailing characters are refused here, so an empty text gives nothing.
std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "X,Y" or "X,Y,W,H": `count` integers separated by commas.
std::optional<std::vector<int32_t>> ParseList(std::string_view text, size_t count) {
    std::vector<int32_t> values;
    // Reads parts up to each comma until `count` values are read. A text such as "10" with count 2
    // stops at the missing comma and fails the size check, and an empty part such as "1,,2" fails
    // ParseInt.
    while (values.size() < count) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const auto value = ParseInt(part);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

// Drops trailing spaces only, so padded labels in the name tables compare and print without their
// padding.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool SameLabel(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    b = Trimmed(b);
    // Compares ASCII letters without regard to case; tolower gets unsigned char values so negative
    // chars stay defined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A style by its label (any case) or by its number in the list.
template <size_t N>
std::optional<uint8_t> ParseStyle(std::string_view text,
                                  const std::array<std::string_view, N>& names) {
    // Labels are tried first, then the text as an index 0..N-1.
    for (size_t i = 0; i < N; ++i) {
        if (SameLabel(text, names[i])) {
            return static_cast<uint8_t>(i);
        }
    }
    const auto number = ParseInt(text);
    if (number && *number >= 0 && size_t(*number) < N) {
        return static_cast<uint8_t>(*number);
    }
    return std::nullopt;
}

template <size_t N>
std::string StyleList(const std::array<std::string_view, N>& names) {
    std::string list;
    for (size_t i = 0; i < N; ++i) {
        // Quotes each trimmed label and joins them with ", ", for example {"Plain ", "Box"}
        // becomes "Plain", "Box".
        list += (i ? ", \"" : "\"") + std::string(Trimmed(names[i])) + "\"";
    }
    return list;
}

enum class EHotspotAction { kNone, kGoto, kUrl, kStop };

// An unset optional means the option was not given. ParseArgs fills the fields from the arguments,
// and RunEdit adds imageSize and nSoundLengthMs from the files before the project is opened.
struct SEdit {
    std::string file;
    std::optional<int32_t> frame;
    std::optional<std::u16string> bubble;
    std::optional<uint8_t> bubbleStyle;
    std::optional<std::vector<int32_t>> at;
    std::optional<std::vector<int32_t>> hotspot;
    std::optional<uint8_t> hotspotStyle;
    EHotspotAction action = EHotspotAction::kNone;
    int32_t gotoFrame = 0;
    std::string url;
    std::optional<std::string> target;
    bool wait = false;
    std::optional<std::u16string> chapter;
    // Marked-up text to speak; empty speaks the bubble's own text.
    std::optional<std::u16string> speech;
    bool hover = false;
    // The picture or movie file of an "Image" or "Flash Movie" hotspot and how it is shown.
    std::optional<std::string> image;
    std::optional<std::vector<int32_t>> imageScale;  // width and height, percent
    std::optional<int32_t> imageTransparency;        // percent
    std::optional<std::vector<int32_t>> imageFade;   // in and out, 1/100 s
    QSize imageSize;                                 // the picture's own size
    std::optional<std::string> sound;                // the frame's sound file
    bool background = false;
    bool loop = false;
    std::optional<int32_t> volume;  // percent
    int64_t nSoundLengthMs = 0;     // the sound's own length, read before the project is touched
};

// A number within [lo, hi], or nothing.
std::optional<int32_t> ParseRange(std::string_view text, int32_t lo, int32_t hi) {
    const auto value = ParseInt(text);
    if (!value || *value < lo || *value > hi) {
        return std::nullopt;
    }
    return value;
}

// "A,B", each within [lo, hi].
std::optional<std::vector<int32_t>> ParsePair(std::string_view text, int32_t lo, int32_t hi) {
    auto values = ParseList(text, 2);
    if (!values ||
        std::any_of(values->begin(), values->end(), [&](int32_t v) { return v < lo || v > hi; })) {
        return std::nullopt;
    }
    return values;
}

// Reads the arguments into `edit`; returns an empty text or the reason for a usage error.
std::string ParseArgs(std::span<const std::string> args, SEdit& edit) {
    // Counts --goto, --url and --stop, repeats included, so after the loop "--goto 2 --goto 3" is
    // refused like any two actions.
    size_t actions = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // The one argument not starting with "--" is the project file; a second such argument is
        // refused.
        if (!a.starts_with("--")) {
            if (!edit.file.empty()) {
                return "unexpected argument '" + a + "'";
            }
            edit.file = a;
            continue;
        }
        if (a == "--wait") {
            edit.wait = true;
            continue;
        }
        if (a == "--hover") {
            edit.hover = true;
            continue;
        }
        if (a == "--background" || a == "--loop") {
            (a == "--loop" ? edit.loop : edit.background) = true;
            continue;
        }
        if (a == "--stop") {
            edit.action = EHotspotAction::kStop;
            ++actions;
            continue;
        }
        // Every option from here on takes the next argument as its value, and i is advanced past
        // it.
        if (!hasValue) {
            return a + " needs a value";
        }
        const std::string& v = args[++i];
        if (a == "--frame") {
            edit.frame = ParseInt(v);
            if (!edit.frame || *edit.frame < 1) {
                return "the frame number must be 1 or more, not '" + v + "'";
            }
        } else if (a == "--bubble" || a == "--chapter" || a == "--speech") {
            // The three texts share one conversion; invalid UTF-8 is refused.
            auto text = Utf8ToUtf16(v);
            if (!text) {
                return a + " takes UTF-8 text";
            }
            (a == "--bubble"    ? edit.bubble
             : a == "--chapter" ? edit.chapter
                                : edit.speech) = std::move(*text);
        } else if (a == "--style") {
            edit.bubbleStyle = ParseStyle(v, kBubbleStyleNames);
            if (!edit.bubbleStyle) {
                return "unknown bubble style '" + v + "'; the styles are " +
                       StyleList(kBubbleStyleNames) + " or their numbers 0 to 6";
            }
        } else if (a == "--hotspot-style") {
            edit.hotspotStyle = ParseStyle(v, kHotspotStyleNames);
            if (!edit.hotspotStyle) {
                return "unknown hotspot style '" + v + "'; the styles are " +
                       StyleList(kHotspotStyleNames) + " or their numbers 0 to 12";
            }
        } else if (a == "--at") {
            edit.at = ParseList(v, 2);
            if (!edit.at) {
                return "--at takes X,Y in pixels, not '" + v + "'";
            }
        } else if (a == "--hotspot") {
            edit.hotspot = ParseList(v, 4);
            if (!edit.hotspot) {
                return "--hotspot takes X,Y,W,H in pixels, not '" + v + "'";
            }
        } else if (a == "--goto") {
            const auto f = ParseInt(v);
            if (!f || *f < 1) {
                return "--goto takes a frame number of 1 or more, not '" + v + "'";
            }
            edit.action = EHotspotAction::kGoto;
            edit.gotoFrame = *f;
            ++actions;
        } else if (a == "--url") {
            if (v.empty()) {
                return "--url needs an address";
            }
            // Projects keep addresses as 8-bit Windows text.
            const auto url = Utf8ToUtf16(v);
            if (!url) {
                return "--url takes UTF-8 text";
            }
            edit.action = EHotspotAction::kUrl;
            edit.url = UrlToWindows1252(*url);
            ++actions;
        } else if (a == "--target") {
            const auto target = Utf8ToUtf16(v);
            // A target that cannot be converted leaves edit.target empty, which refuses it.
            edit.target = target ? ToWindows1252(*target) : std::nullopt;
            if (!edit.target) {
                return "--target takes a window name in Western European letters, not '" + v + "'";
            }
        } else if (a == "--image") {
            if (v.empty()) {
                return "--image needs a file";
            }
            edit.image = v;
        } else if (a == "--image-scale") {
            edit.imageScale = ParsePair(v, 1, kMaxImagePercent);
            if (!edit.imageScale) {
                return "--image-scale takes W,H in percent from 1 to " +
                       std::to_string(kMaxImagePercent) + ", not '" + v + "'";
            }
        } else if (a == "--image-transparency") {
            edit.imageTransparency = ParseRange(v, 0, 100);
            if (!edit.imageTransparency) {
                return "--image-transparency takes a percentage from 0 to 100, not '" + v + "'";
            }
        } else if (a == "--image-fade") {
            edit.imageFade = ParsePair(v, 0, kMaxImageFade);
            if (!edit.imageFade) {
                return "--image-fade takes IN,OUT in 1/100 s from 0 to " +
                       std::to_string(kMaxImageFade) + ", not '" + v + "'";
            }
        } else if (a == "--sound") {
            if (v.empty()) {
                return "--sound needs a file";
            }
            edit.sound = v;
        } else if (a == "--volume") {
            // The assignment stores the parsed value or nothing, and the test refuses nothing.
            if (!(edit.volume = ParseRange(v, 0, 100))) {
                return "--volume takes a percentage from 0 to 100, not '" + v + "'";
            }
        } else {
            return "unknown option '" + a + "'";
        }
    }
    // The checks after the loop need every argument, because options may come in any order.
    if (edit.file.empty()) {
        return "missing the project file";
    }
    // A sound without --frame goes on frame 1.
    if (!edit.frame && edit.sound) {
        edit.frame = 1;
    }
    if (!edit.frame) {
        return "missing --frame N";
    }
    if ((edit.background || edit.loop || edit.volume) && !edit.sound) {
        return "--background, --loop and --volume need --sound";
    }
    // File names are refused above 32767 bytes.
    if (edit.sound && edit.sound->size() > size_t(std::numeric_limits<int16_t>::max())) {
        return "the file name of --sound is too long";
    }
    if (actions > 1) {
        return "--goto, --url and --stop exclude one another";
    }
    if ((edit.bubbleStyle || edit.at || edit.speech || edit.hover) && !edit.bubble) {
        return "--style, --at, --speech and --hover need --bubble";
    }
    if ((edit.hotspotStyle || actions || edit.wait) && !edit.hotspot) {
        return "--hotspot-style, --goto, --url, --stop and --wait need --hotspot";
    }
    if (edit.target && edit.action != EHotspotAction::kUrl) {
        return "--target needs --url";
    }
    if ((edit.imageScale || edit.imageTransparency || edit.imageFade) && !edit.image) {
        return "--image-scale, --image-transparency and --image-fade need --image";
    }
    // hotspotStyle is set whenever an image passes this check, so CheckAgainstProject may
    // dereference it.
    if (edit.image && (!edit.hotspotStyle || (*edit.hotspotStyle != kHotspotImage &&
                                              *edit.hotspotStyle != kHotspotFlashMovie))) {
        return "--image needs --hotspot-style Image or \"Flash Movie\"";
    }
    if (edit.image && edit.image->size() > size_t(std::numeric_limits<int16_t>::max())) {
        return "the file name of --image is too long";
    }
    // Address and target are each limited to 65535 bytes.
    if (edit.url.size() > std::numeric_limits<uint16_t>::max() ||
        (edit.target && edit.target->size() > std::numeric_limits<uint16_t>::max())) {
        return "the address or target is too long";
    }
    // An empty --bubble is refused, while an empty --chapter or --speech is kept and has its own
    // meaning when the edit is applied.
    if (edit.bubble && edit.bubble->empty()) {
        return "--bubble needs text";
    }
    if (!edit.bubble && !edit.hotspot && !edit.chapter && !edit.sound) {
        return "nothing to change: give --bubble, --hotspot, --chapter or --sound";
    }
    return {};
}

// Checks the values that depend on the project; returns an empty text or the reason.
std::string CheckAgainstProject(const SEdit& edit, const CDemoProject& project) {
    const auto frames = static_cast<int64_t>(project.FrameCount());
    // Frame numbers start at 1, so the last valid one equals the frame count.
    if (*edit.frame > frames) {
        return "the project has " + std::to_string(frames) + " frames, not " +
               std::to_string(*edit.frame);
    }
    const int64_t width = project.m_nWidth;
    const int64_t height = project.m_nHeight;
    const std::string area = std::to_string(width) + " x " + std::to_string(height);
    if (edit.at) {
        const auto& p = *edit.at;
        if (p[0] < 0 || p[1] < 0 || p[0] >= width || p[1] >= height) {
            return "the bubble position " + std::to_string(p[0]) + "," + std::to_string(p[1]) +
                   " lies outside the recorded area of " + area + " pixels";
        }
    }
    if (edit.hotspot) {
        const auto& r = *edit.hotspot;
        // Sums in int64_t cannot overflow for any two int32_t values. Right and bottom may equal
        // the width and height: 10,20,30,40 in 640 x 480 ends at 40,60.
        const int64_t right = int64_t(r[0]) + r[2];
        const int64_t bottom = int64_t(r[1]) + r[3];
        if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0 || right > width || bottom > height) {
            return "the hotspot rectangle " + std::to_string(r[0]) + "," + std::to_string(r[1]) +
                   "," + std::to_string(r[2]) + "," + std::to_string(r[3]) +
                   " must have a width and height of at least 1 and lie within the recorded "
                   "area of " +
                   area + " pixels";
        }
    }
    // The index is valid because the frame number was checked above.
    if (edit.hover && !edit.hotspot && !project.FrameAt(uint32_t(*edit.frame - 1))->HasHotspot()) {
        return "--hover needs a hotspot on frame " + std::to_string(*edit.frame) +
               ": the bubble shows while the pointer is over it";
    }
    // Only an "Image" hotspot needs a readable picture and a size check; a "Flash Movie" file is
    // taken as given.
    if (edit.image && *edit.hotspotStyle == kHotspotImage) {
        if (edit.imageSize.isEmpty()) {
            return "the picture " + *edit.image + " cannot be read as a PNG, JPEG, GIF or BMP file";
        }
        // The size its header claims, so that a huge picture is refused before the movie
        // would have to.
        const std::string tooLarge =
            PictureSizeProblem(*edit.image, edit.imageSize.width(), edit.imageSize.height());
        if (!tooLarge.empty()) {
            return tooLarge;
        }
    }
    // The length was read by RunEdit before the project was opened; zero or less means the file
    // was unreadable or empty.
    if (edit.sound && edit.nSoundLengthMs <= 0) {
        return "the sound " + *edit.sound + " cannot be read or holds no samples";
    }
    if (edit.action == EHotspotAction::kGoto && edit.gotoFrame > frames) {
        return "--goto " + std::to_string(edit.gotoFrame) + " is beyond the project's " +
               std::to_string(frames) + " frames";
    }
    return {};
}

// A frame without a bubble first gets ApplyFirstText; an existing bubble keeps every setting the
// options do not name.
void ApplyBubble(const SEdit& edit, CFrameInfo& frame, const CDemoProject& project) {
    if (!frame.HasTalkBubble()) {
        ApplyFirstText(frame, project);
    }
    frame.m_pText = *edit.bubble;
    // The new text replaces the line layout as well.
    frame.m_pFormat = UnlaidBubbleLines();
    if (edit.bubbleStyle) {
        frame.m_nBubbleStyle = *edit.bubbleStyle;
    }
    if (edit.at) {
        frame.m_nBubbleX = (*edit.at)[0];
        frame.m_nBubbleY = (*edit.at)[1];
    }
    if (edit.speech) {
        frame.m_bSpeak = 1;
        // An empty --speech is stored as nothing, which speaks the bubble's own text.
        frame.m_pSpeech = edit.speech->empty() ? std::nullopt : edit.speech;
    }
    if (edit.hover) {
        frame.m_bBubbleOnHover = 1;
    }
}

void ApplyImage(const SEdit& edit, CFrameInfo& frame) {
    frame.m_pszHotspotImage = *edit.image;
    // The picture's own size, read by RunEdit; it is empty for a movie file.
    frame.m_nImageWidth = edit.imageSize.width();
    frame.m_nImageHeight = edit.imageSize.height();
    if (edit.imageScale) {
        const int32_t w = (*edit.imageScale)[0];
        const int32_t h = (*edit.imageScale)[1];
        frame.m_nImageWidthPct = static_cast<int16_t>(w);
        frame.m_nImageHeightPct = static_cast<int16_t>(h);
        // The sizes of the list are 10% to 100% of the picture's own; others are custom.
        const bool listed = w == h && w % 10 == 0 && w <= 100;
        // 50,50 is listed and gives mode 4; 50,60 or 200,200 give kCustomImageSize.
        frame.m_nImageSizeMode = static_cast<int16_t>(listed ? w / 10 - 1 : kCustomImageSize);
    }
    if (edit.imageTransparency) {
        frame.m_nImageTransparency = static_cast<int16_t>(*edit.imageTransparency);
    }
    if (edit.imageFade) {
        frame.m_nImageFadeIn = static_cast<int16_t>((*edit.imageFade)[0]);
        frame.m_nImageFadeOut = static_cast<int16_t>((*edit.imageFade)[1]);
    }
}

void ApplyHotspot(const SEdit& edit, CFrameInfo& frame, const CDemoProject& project) {
    if (edit.hotspotStyle) {
        // A chosen style keeps the project's colour and strength for new hotspots.
        if (frame.m_nHotspotStyle == kNoStyle) {
            frame.m_crHotspot = project.m_crDefaultHotspot;
            frame.m_nHotspotThickness = project.m_nDefaultHotspotThickness;
            frame.m_nHotspotLevel = project.m_nDefaultHotspotLevel;
        }
        frame.m_nHotspotStyle = *edit.hotspotStyle;
    }
    CHotspot::SwitchOn(frame, project);
    const auto& r = *edit.hotspot;
    // X,Y,W,H becomes left, top, right, bottom: 10,20,30,40 gives {10,20,40,60}.
    frame.m_rcHotspot = {r[0], r[1], r[0] + r[2], r[1] + r[3]};
    frame.m_bHotspotRectExact = 1;
    // Both action flags are cleared first, so an earlier action is replaced, and kNone leaves the
    // hotspot without one.
    frame.m_bHotspotGoto = 0;
    frame.m_bHotspotUrl = 0;
    switch (edit.action) {
        case EHotspotAction::kGoto:
            frame.m_bHotspotGoto = 1;
            frame.m_nHotspotGotoFrame = edit.gotoFrame;
            break;
        case EHotspotAction::kStop:
            // Stop is stored as a jump to frame 0.
            frame.m_bHotspotGoto = 1;
            frame.m_nHotspotGotoFrame = 0;
            break;
        case EHotspotAction::kUrl:
            frame.m_bHotspotUrl = 1;
            frame.m_pszHotspotUrl = edit.url;
            frame.m_pszHotspotTarget = edit.target;
            break;
        case EHotspotAction::kNone:
            break;
    }
    if (edit.image) {
        ApplyImage(edit, frame);
    }
    frame.m_bIgnoreClick = 0;
    frame.m_bHotspotShowUntil = 0;
    if (edit.wait) {
        // A duration of 0 makes the movie stop at the frame until the hotspot is clicked.
        frame.m_nDuration = 0;
        frame.m_nUserDuration = 0;
        frame.m_bCustomDuration = 1;
    } else if (frame.m_bCustomDuration == 0) {
        // The frame keeps its time instead of the proposed wait of a clickable hotspot.
        frame.m_nUserDuration = frame.m_nDuration;
        frame.m_bCustomDuration = 1;
    }
}

void ApplySound(const SEdit& edit, CFrameInfo& frame, CDemoProject& project) {
    // The stored path is absolute and normalised, with the bare file name kept alongside.
    const std::string path = std::filesystem::absolute(*edit.sound).lexically_normal().string();
    frame.m_pszSound = path;
    frame.m_pszSoundRel = std::filesystem::path(path).filename().string();
    frame.m_bPlaySound = 1;
    frame.m_bLoopSound = edit.loop ? 1 : 0;
    // Percent scaled to 0..32767: 50 gives 16383, and no --volume gives full volume.
    frame.m_nSoundVolume = edit.volume ? *edit.volume * 32767 / 100 : 32767;
    frame.m_bSingleFrameSound = 0;
    frame.m_nSoundDuration = 0;
    // A background sound returns here without synchronisation, so nSoundLengthMs is not used.
    if (edit.background) {
        SetBackgroundSound(frame, true);
        return;
    }
    frame.m_bBackgroundSound = 0;
    frame.m_bSyncCalculated = 0;
    SSoundSyncContext sync;
    sync.bEnableSyncSound = true;
    sync.nSoundLengthMs = edit.nSoundLengthMs;
    // Synchronisation uses the length read from the file before the project was opened.
    SetSyncSound(project, frame, true, sync);
}

}  // namespace

// Steps run in order: parse, read the image and sound from disk, open the project, check the edit
// against it, apply it, recompute, save. Only the save changes the file.
int RunEdit(std::span<const std::string> args) {
    SEdit edit;
    if (std::string why = ParseArgs(args, edit); !why.empty()) {
        return UsageError(kName, why);
    }
    if (edit.image) {
        // An unreadable picture leaves imageSize empty; CheckAgainstProject then refuses it for an
        // "Image" hotspot.
        const QImageReader reader(QString::fromStdString(*edit.image));
        if (reader.canRead()) {
            edit.imageSize = reader.size();
        }
    }
    if (edit.sound) {
        edit.nSoundLengthMs = SoundFileDurationMs(*edit.sound);
    }
    CConsolePrompter prompter;
    prompter.SetShowProgress(false);
    CDemoProject project;
    CProjectFile file(project, prompter);
    if (!file.Open(edit.file)) {
        return Failure(kName, "cannot open " + edit.file);
    }
    if (std::string why = CheckAgainstProject(edit, project); !why.empty()) {
        // Called on this failure and after saving, so every successful Open is left.
        file.LeaveProject();
        return Failure(kName, why);
    }
    // The frame number was checked, so FrameAt returns a frame.
    CFrameInfo& frame = *project.FrameAt(uint32_t(*edit.frame - 1));
    if (edit.bubble) {
        ApplyBubble(edit, frame, project);
    }
    if (edit.hotspot) {
        ApplyHotspot(edit, frame, project);
    }
    if (edit.chapter) {
        // An empty --chapter removes the frame's chapter heading.
        CChapter::Set(frame, edit.chapter->empty() ? std::nullopt : edit.chapter);
    }
    if (edit.sound) {
        ApplySound(edit, frame, project);
    }
    // Every frame is recomputed, not just the edited one, because a synchronised sound plays over
    // the frames it lasts.
    for (CFrameInfo* p = project.FirstFrame(); p != nullptr; p = p->m_pNext) {
        p->RecomputeLengths();
    }
    // The project is saved in place; on failure the message says the file is left as it was.
    const bool saved = file.Save();
    file.LeaveProject();
    if (!saved) {
        return Failure(kName, "cannot save " + edit.file + "; it is left as it was");
    }
    std::printf("frame %d of %s changed\n", *edit.frame, edit.file.c_str());
    return kExitOk;
}
