/*
 * Holds the command-line program's table of subcommands, one SCommand per name, each pairing the
 * name with its argument synopsis, a description, a flag and the Run function that carries it out.
 * AllCommands is the only way in: it builds the table once and hands out a read-only view of it,
 * so a caller can search or walk it without copying. Every Run function takes the arguments as a
 * span of strings and returns an exit code, as declared in cli/Subcommands.h. Adding a command
 * means declaring its Run function there and adding one entry here.
 */
#include <array>

#include "cli/Command.h"
#include "cli/Subcommands.h"

// Returns a span over the static table below, not a copy; the element type is const SCommand, so
// no entry can be changed through it. Entries come in the order written, which is the order any
// walk over the span sees them. The span's size is the number of entries, so nothing else has to
// change when one is added or removed.
std::span<const SCommand> AllCommands() {
    // The element type and count of kCommands are deduced from the initializer, which is why every
    // entry is spelled SCommand{...}. As a function-local static it is built on the first call,
    // with the language guaranteeing a single initialization even when first calls overlap, and it
    // lives until the program exits. Adjacent string literals inside an entry join into one
    // string, so each long synopsis or description is a single value. The fourth field is true
    // only for swf-sample and false for every other entry.
    static const std::array kCommands = {
        SCommand{"example", "[OUTDIR]", "build the built-in example project and walk every frame",
                 false, RunExample},
        SCommand{
            "record",
            "OUT.lumo [--display D] [--seconds S] [--rect X,Y,W,H | --monitor N | --area X,Y,W,H "
            "[--pan]] [--follow-active] [--fps N] [--mouse-fps N] [--no-mouse] [--smooth] "
            "[--zlib] [--no-shm] [--temp DIR] [--narration [DEVICE]]",
            "record the X display until time is up or a signal and save it as a project; "
            "the capture files are made in DIR (the project's folder by default); with "
            "--narration the sound input is recorded too and becomes the first frame's sound",
            false, RunRecord},
        SCommand{"stop", "[--code N] [--socket PATH]",
                 "stop the user's running recording (--code sends another recorder command: "
                 "19 pause or resume, 67 chapter, 72 tray icon of the desktop program); fails with "
                 "the reason when the recording refuses the command",
                 false, RunStop},
        SCommand{"recover", "FILE [OUT.lumo] [--size WxH] [--no-mouse] [--project]",
                 "rebuild a project from a damaged capture file or project file (a project "
                 "file is named .lumo, or read as one with --project)",
                 false, RunRecover},
        SCommand{"info", "FILE.lumo [--json]",
                 "print the project: version, size, frames, durations, flags and overlays", false,
                 RunInfo},
        SCommand{"frame", "FILE.lumo N OUT.png [--overlays [mouse options of publish]]",
                 "write the full picture of frame N as a PNG file (--overlays: as the movie shows "
                 "it, with the cursor's halo and shadow, hotspot and talk bubble)",
                 false, RunFrame},
        SCommand{"check", "FILE.lumo", "open the project, rebuild every frame and report damage",
                 false, RunCheck},
        SCommand{"remove-deleted", "IN.lumo OUT.lumo",
                 "write the project without its deleted frames", false, RunRemoveDeleted},
        SCommand{"combine", "OUT.lumo IN1.lumo IN2.lumo ... [--editing-only]",
                 "combine projects into one (--editing-only: pictures stay in the sources)", false,
                 RunCombine},
        SCommand{"import-video", "VIDEO OUT.lumo", "make a project from a video file", false,
                 RunImportVideo},
        SCommand{"export-timing", "FILE.lumo",
                 "write the timing data file (durations, deleted marks, texts) beside the project",
                 false, RunExportTiming},
        SCommand{"import-timing", "FILE.lumo",
                 "read the timing data file beside the project into it and save", false,
                 RunImportTiming},
        SCommand{
            "edit",
            "FILE.lumo --frame N [--bubble TEXT [--style S] [--at X,Y] [--speech SPEECH] "
            "[--hover]] [--hotspot X,Y,W,H "
            "[--hotspot-style S] [--goto F | --url U [--target T] | --stop] [--wait] "
            "[--image FILE [--image-scale W,H] [--image-transparency P] [--image-fade IN,OUT]]] "
            "[--chapter TITLE]",
            "put a talk bubble, a hotspot or a chapter heading on frame N and save the "
            "project in place; styles by label or number, --wait stops the movie at the "
            "frame until the hotspot is clicked, --image gives an Image hotspot its picture "
            "(PNG, JPEG, GIF or BMP) or a Flash Movie hotspot its movie, an empty "
            "--chapter removes the heading, --speech speaks SPEECH (marked-up; empty: the "
            "bubble's text), --hover shows the bubble only while the pointer is over the "
            "frame's hotspot",
            false, RunEdit},
        SCommand{"speak", "TEXT OUT.wav [--voice V] [--markup]",
                 "render TEXT as speech into a WAV file (--markup: TEXT is marked-up speech)",
                 false, RunSpeak},
        SCommand{"spell", "TEXT [--lang L]",
                 "spell-check a talk-bubble text: each unknown word with its suggestions (exit "
                 "status 1), or \"No spelling errors found.\"",
                 false, RunSpell},
        SCommand{"publish",
                 "FILE.lumo [-o OUTBASE] [--fps N] [--quality small|appearance] [--loop] "
                 "[--no-controls] [--scheme NAME] [--info-picture FILE] "
                 "[--chapter-index over|beside] [--html] [--exe] [--exe-player] [--scorm] [--zip] "
                 "[--accept-unfinished] [--sound none|adpcm|mp3] [--sound-preset NAME] "
                 "[--sound-rate 5.5|11|22|44] "
                 "[--channels mono|stereo] [--sound-quality 2..5] "
                 "[--mouse|--highlight|--shadow|--hidden-activity|--click-ring|--click-sound|"
                 "--key-sound on|off] [--click-size N] [--color RRGGBB] [--volume N]",
                 "publish the project as the movie OUTBASE.swf with its build report OUTBASE.txt; "
                 "--chapter-index lists the chapters over the picture or in a panel beside it; "
                 "--html the page OUTBASE.htm, --exe the executable OUTBASE (--exe-player: playing "
                 "in Quillo's own player), --scorm the SCORM "
                 "package OUTBASE_SCORM (--zip with its ZIP file); --accept-unfinished publishes "
                 "a project without trailer without failing; the sound options override the "
                 "soundtrack's stored encoding, rate, channels and quality; the mouse options show "
                 "the cursor, its halo and shadow, hidden activity, the click ring of N pixels in "
                 "the colour, and click and key sounds at volume N (0 to 30)",
                 false, RunPublish},
        SCommand{"export",
                 "FILE.lumo OUT.avi|OUT.mp4|OUT.webm|OUT.gif [--size WxH|preview] [--fps N] "
                 "[--codec NAME|list] [--no-sound] [--sound-rate 5.5|11|22|44] "
                 "[--channels mono|stereo] [--scorm] [--zip] [mouse options of publish]",
                 "export the project as a video: AVI (uncompressed, Video-1 or another AVI "
                 "codec), MP4 (H.264, AAC), WebM (VP9, Opus) or an animated GIF; --size picks "
                 "the picture size (preview: the movie's), --codec list lists the codecs; the "
                 "sound is the soundtrack with the click and key sounds; --scorm puts the video "
                 "in a SCORM package (--zip with its ZIP file)",
                 false, RunExport},
        SCommand{"schemes", "",
                 "list the control bar's colour schemes: the built-in ones, then the user's from "
                 "the settings folder, each with its Symbol, Edge, Button, Over, Down and Panel "
                 "colours",
                 false, RunSchemes},
        SCommand{"show", "OUTBASE",
                 "serve the published page OUTBASE.htm on 127.0.0.1 and open it in the default "
                 "browser; serves until interrupted",
                 false, RunShow},
        SCommand{
            "play",
            "MOVIE.swf [--frame N [--png OUT.png]] [--var NAME=VALUE] [--click X,Y@FRAME] "
            "[--key K@FRAME] [--wav OUT.wav] [--size WxH] [--scale MODE]",
            "play a movie in Quillo's own player: every frame once, or up to the N-th frame "
            "shown, written as a PNG file; variables are set before the first frame, clicks "
            "(stage pixels) and keys (a character or Enter, Space, Left...) reach the movie "
            "after the frame they name; --wav writes the sound the frames shown play (44.1 "
            "kHz stereo); --size draws the frames at WxH pixels with the stage placed as --scale "
            "says (showAll, noBorder, exactFit, noScale); lists what the player skipped",
            false, RunPlay},
        SCommand{"sound",
                 "info FILE | decode IN OUT.wav [--rate R] [--mono] | mp3 IN OUT.mp3 [--rate R] "
                 "[--quality 2..5] [--stereo] [--volume PCT] [--start MS] [--length MS] "
                 "[--profile] | play FILE | devices | "
                 "denoise IN.wav [--keep-noise] [--no-normalize] [--max-volume PCT] [--level N]",
                 "describe a sound file, decode it to a 16-bit WAV file (at a movie rate R, in "
                 "mono), encode it as a movie's MP3 (R 22050 unless given; --profile applies the "
                 "noise profile and cleaned copy that denoise made; an MP3 made from the same "
                 "sound with the same options is kept), play it on the sound server, list the "
                 "recording devices and their inputs, or analyse a recording into its cleaned "
                 "copy and noise profile",
                 false, RunSound},
        SCommand{"upload",
                 "OUTBASE --to ftp|ftps|sftp://USER@HOST[:PORT]/FOLDER [--password-stdin] "
                 "[--files page,exe,scorm,video] [--active] [--trust-once|--trust SHA256:...]",
                 "send the published page, movie and web player (and the chosen executable, "
                 "SCORM ZIP and videos) to a server; files already there whole are not sent "
                 "again, a file cut short is continued",
                 false, RunUpload},
        SCommand{"swf-sample", "OUT.swf [--fws] [--all]",
                 "write a movie of every shape geometry and fill (compressed unless --fws); "
                 "--all: bitmaps, sprite, button, text and scripts",
                 true, RunSwfSample},
    };
    // The std::array converts implicitly to std::span<const SCommand> here. That is sound only
    // because kCommands is static: a span over a non-static local array would point at storage
    // freed on return. The span therefore stays valid for the whole run, and every call returns a
    // view of the same storage.
    return kCommands;
}
