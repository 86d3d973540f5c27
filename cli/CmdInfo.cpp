// `quillo info FILE.lumo [--json]`: the project's version, size, frame count and stream
// pictures, and per frame its duration, flags and overlays.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/OpenedProject.h"
#include "cli/Subcommands.h"
#include "platform/TextCodec.h"
#include "project/model/FrameTiming.h"

namespace {

// Characters that would move the cursor, clear or recolour the terminal or turn the text around:
// C0 and C1 controls, DEL, the line and paragraph separators and the direction overrides.
bool IsUnprintable(char16_t c) {
    // Two examples: 0x1B (escape) falls in the C0 range and 0x85 in the C1 range. 0x2028 and
    // 0x2029 are the line and paragraph separators, 0x202A to 0x202E the embeddings and overrides,
    // and 0x2066 to 0x2069 the isolates.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A text for the quoted overlay text of the plain listing: one line, its quotes and backslashes
// escaped, its unprintable characters as \n, \r, \t or \uXXXX.
std::string Printable(std::u16string_view text) {
    // Printable units gather in run, which is converted to UTF-8 in one go at each escape and at
    // the end. Surrogates are not in the unprintable set, so a pair stays in one run and converts
    // as one character. For example, a"b becomes a\"b.
    std::string out;
    std::u16string run;
    for (char16_t c : text) {
        if (!IsUnprintable(c) && c != u'\\' && c != u'"') {
            run.push_back(c);
            continue;
        }
        out += Utf16ToUtf8(run);
        run.clear();
        switch (c) {
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'"':
                out += "\\\"";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            }
        }
    }
    return out + Utf16ToUtf8(run);
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out + "\"";
}

// Flags are listed in a fixed order. A key going down or up gives a single "key-press" flag.
std::vector<std::string> Flags(const CFrameInfo& f) {
    std::vector<std::string> flags;
    auto add = [&](bool on, const char* name) {
        if (on) {
            flags.emplace_back(name);
        }
    };
    add(f.m_bKeyFrame != 0, "key");
    add(f.m_bDeleted != 0, "deleted");
    add(f.m_bDuplicate != 0, "duplicate");
    add(f.m_bCustomDuration != 0, "custom-duration");
    add(f.m_bClickDown != 0, "click-down");
    add(f.m_bClickUp != 0, "click-up");
    add(f.m_bKeyDown != 0 || f.m_bKeyUp != 0, "key-press");
    add(f.m_bMouseHidden != 0, "mouse-hidden");
    add(f.m_bSyncSound != 0, "sync-sound");
    return flags;
}

// kind is the name printed for the overlay, and text is quoted in the plain listing. json stays
// empty for kinds with no extra members.
struct SOverlay {
    std::string kind;
    std::u16string text;
    // Further members of the overlay's JSON object, each after ", ".
    std::string json;
};

// The movie stops at the frame until its hotspot is clicked: the frame has no time of its own.
// A clickable hotspot only proposes that; a frame that kept its time plays on.
bool HoldsMovie(const CFrameInfo& f) {
    return f.HasHotspot() && f.m_bIgnoreClick == 0 && f.m_nDuration == 0;
}

std::vector<SOverlay> Overlays(const CFrameInfo& f) {
    std::vector<SOverlay> out;
    if (f.HasTalkBubble()) {
        // In the bubble members, "pointer" is true whenever m_nPointerX is not kNoPointer. A
        // bubble without text shows an empty text.
        char json[160];
        std::snprintf(json, sizeof json,
                      ", \"style\": %d, \"x\": %d, \"y\": %d, \"shadow\": %s, "
                      "\"underline\": %s, \"pointer\": %s",
                      f.m_nBubbleStyle, f.m_nBubbleX, f.m_nBubbleY, f.m_bShadow ? "true" : "false",
                      f.m_bUnderline ? "true" : "false",
                      f.m_nPointerX != kNoPointer ? "true" : "false");
        out.push_back({"bubble", f.m_pText.value_or(u""), json});
    }
    if (f.HasHotspot()) {
        // The hotspot's text is built as 8-bit ASCII and passed through FromWindows1252 only to
        // get the u16string the overlay holds.
        char rc[80];
        std::snprintf(rc, sizeof rc, "style %d at %d,%d-%d,%d", f.m_nHotspotStyle,
                      f.m_rcHotspot.left, f.m_rcHotspot.top, f.m_rcHotspot.right,
                      f.m_rcHotspot.bottom);
        char json[160];
        // "goTo" and "showUntil" are 0 when their option is off, whatever frame number is stored.
        std::snprintf(json, sizeof json,
                      ", \"goTo\": %d, \"url\": %s, \"waitsForClick\": %s, \"showUntil\": %d",
                      f.m_bHotspotGoto ? f.m_nHotspotGotoFrame : 0,
                      f.m_bHotspotUrl ? "true" : "false", HoldsMovie(f) ? "true" : "false",
                      f.m_bHotspotShowUntil ? f.m_nHotspotUntilFrame : 0);
        out.push_back({"hotspot", FromWindows1252(rc), json});
    }
    if (f.HasChapter()) {
        // This kind and the later ones leave json empty, so their JSON objects have only a kind
        // and a text.
        out.push_back({"chapter", *f.m_pChapter});
    }
    if (f.HasSound()) {
        // File names of old projects are 8-bit Windows text.
        out.push_back({"sound", FromWindows1252(*f.m_pszSound)});
    }
    if (f.m_pPicture) {
        out.push_back({"picture", f.m_bPictureUndone != 0 ? u"undone" : u"edited"});
    }
    if (f.m_bZoom != 0) {
        out.push_back({"zoom", u""});
    }
    if (f.m_nFrameEffect != 0) {
        out.push_back({"effect", FromWindows1252(std::to_string(f.m_nFrameEffect))});
    }
    return out;
}

// The separator is added only when out already holds text, so none comes before the first item.
std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const auto& item : items) {
        out += (out.empty() ? "" : separator) + item;
    }
    return out;
}

}  // namespace

int RunInfo(std::span<const std::string> args) {
    std::vector<std::string> files;
    bool json = false;
    // --json may stand anywhere. Exactly one non-option argument, the project, is required.
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("info", "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) {
        return UsageError("info", files.empty() ? "no project file given" : "too many arguments");
    }
    std::string why;
    auto opened = OpenProjectForCommand(files[0], why);
    if (!opened) {
        return Failure("info", why);
    }
    const CDemoProject& p = opened->project;
    const CProjectFile& file = *opened->file;
    std::error_code ec;
    const auto size = std::filesystem::file_size(files[0], ec);
    // The version prints as FileVersion / 100, a dot, then FileVersion % 100: 310 prints "3.10".
    // Corrupted projects print "unfinished" instead.
    const std::string version = p.m_bCorrupted ? std::string("unfinished")
                                               : std::to_string(file.FileVersion() / 100) + "." +
                                                     std::to_string(file.FileVersion() % 100);
    const uint32_t pictures = file.Table().nPictures;

    std::string out;
    // One 256-byte line buffer is reused for every snprintf. The whole listing is collected in out
    // and written with a single fputs.
    char line[256];
    if (json) {
        std::snprintf(line, sizeof line,
                      "{\n  \"file\": %s,\n  \"version\": %s,\n  \"bytes\": %llu,\n  \"width\": "
                      "%d,\n  \"height\": %d,\n  \"frames\": %u,\n  \"streamPictures\": %u,\n",
                      Json(files[0]).c_str(), Json(version).c_str(),
                      static_cast<unsigned long long>(size), p.m_nWidth, p.m_nHeight,
                      p.FrameCount(), pictures);
        out += line;
        std::snprintf(line, sizeof line,
                      "  \"corrupted\": %s,\n  \"wideOffsets\": %s,\n  \"zlibPixels\": %s,\n  "
                      "\"sources\": %zu,\n  \"frameList\": [",
                      p.m_bCorrupted ? "true" : "false", p.m_bWideOffsets ? "true" : "false",
                      p.m_bZlibPixels ? "true" : "false", p.m_Sources.size());
        out += line;
        uint32_t n = 0;
        // Frames are walked through the m_pNext chain. The count n puts a comma before every entry
        // but the first and decides how the list closes.
        for (const CFrameInfo* f = p.FirstFrame(); f != nullptr; f = f->m_pNext) {
            std::vector<std::string> flags;
            for (const auto& flag : Flags(*f)) {
                flags.push_back(Json(flag));
            }
            std::vector<std::string> overlays;
            for (const auto& o : Overlays(*f)) {
                overlays.push_back("{\"kind\": " + Json(o.kind) +
                                   ", \"text\": " + Json(Utf16ToUtf8(o.text)) + o.json + "}");
            }
            // effectiveDuration comes from EffectiveDuration applied with the project's SWF delay
            // scale, next to the stored and recorded values.
            std::snprintf(line, sizeof line,
                          "%s\n    {\"number\": %u, \"duration\": %d, \"recordedDuration\": %d, "
                          "\"effectiveDuration\": %d, \"start\": %d, ",
                          n == 0 ? "" : ",", n + 1, f->m_nDuration, f->m_nRecordedDuration,
                          EffectiveDuration(*f, p.m_fSwfDelayScale), f->m_nStartTime);
            out += line;
            out += "\"flags\": [" + Joined(flags, ", ") + "], \"overlays\": [" +
                   Joined(overlays, ", ") + "]}";
            ++n;
        }
        // An empty list closes as "[]". Otherwise the bracket goes on its own line after the last
        // frame.
        out += n == 0 ? "]\n}\n" : "\n  ]\n}\n";
    } else {
        std::snprintf(line, sizeof line,
                      "%s\n  version %s, %llu bytes\n  recorded area %d x %d\n  %u frames, %u "
                      "stream pictures (%s-bit offset table)%s\n",
                      files[0].c_str(), version.c_str(), static_cast<unsigned long long>(size),
                      p.m_nWidth, p.m_nHeight, p.FrameCount(), pictures,
                      p.m_bWideOffsets ? "64" : "32",
                      p.m_bCorrupted ? ", corrupted: no trailer" : "");
        out += line;
        uint32_t n = 0;
        for (const CFrameInfo* f = p.FirstFrame(); f != nullptr; f = f->m_pNext) {
            // Durations are stored in hundredths of a second: 250 prints as "2.50 s".
            std::snprintf(line, sizeof line, "frame %4u  %7.2f s", ++n, f->m_nDuration / 100.0);
            out += line;
            const auto flags = Flags(*f);
            if (!flags.empty()) {
                out += "  [" + Joined(flags, ", ") + "]";
            }
            for (const auto& o : Overlays(*f)) {
                // Each overlay prints its kind, followed by its escaped text in quotes only when
                // there is text.
                out += "  " + o.kind + (o.text.empty() ? "" : " \"" + Printable(o.text) + "\"");
            }
            out += "\n";
        }
    }
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}
