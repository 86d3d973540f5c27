/*
 * Runs one publish. Run holds the compositor's frame list, then calls Prepare, Walk, Finish and
 * Save in that order. Prepare sets the frame length, the geometry and the picture size, and
 * readies the steps. Walk visits the frames in the timeline's order; each step adds its objects to
 * the movie frames held by the shared SPublishContext, and nNextFrame advances frame by frame.
 * Finish fixes the movie's length and adds the soundtrack, chapter index, control bar and
 * segments. Save writes the movie through a staged file and fills the results. m_bTerminated marks
 * a walk or save cut short and makes the results report a cancelled build.
 */
#include "publish/PublishRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "editor/bubble/BubbleGui.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "project/stream/FrameCompositor.h"
#include "publish/ChapterIndex.h"
#include "publish/PublishResults.h"
#include "publish/PublishSettings.h"
#include "publish/SoundtrackStep.h"
#include "swf/SwfCompress.h"
#include "swf/SwfProgress.h"

namespace {

// The progress of writing the file, shown in the progress window. A build whose walk was
// already cut short is written whole, so its cancel no longer stops the writing.
class CSaveProgress : public ISwfProgress {
public:
    // `cancellable` is false when the walk was already cut short, so the writing always finishes.
    CSaveProgress(IPrompter& prompter, std::atomic<bool>& cancel, bool cancellable)
        : m_prompter(prompter), m_bCancel(cancel), m_bCancellable(cancellable) {}
    void Begin(std::string_view) override {}
    void Set(double percent) override { m_prompter.SetProgress(int(percent)); }
    // Stops on either the publish's own cancel flag or the prompter's cancel.
    bool IsCancelled() override {
        return m_bCancellable && (m_bCancel || m_prompter.IsCancelled());
    }
    void End() override {}

private:
    IPrompter& m_prompter;
    std::atomic<bool>& m_bCancel;
    bool m_bCancellable;
};

// Bytes the system can still give without swapping, or -1 when it does not say.
int64_t AvailableMemory() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    std::string unit;
    while (info >> key >> value) {
        std::getline(info, unit);
        if (key == "MemAvailable:") {
            return value * 1024;
        }
    }
    return -1;
}

}  // namespace

// Each step keeps a reference to m_context.
CPublishRun::CPublishRun(CDemoProject& project, CFrameCompositor& compositor, IPrompter& prompter,
                         const CPublishSettings& settings, std::atomic<bool>& cancel)
    : m_context(project, compositor, prompter, settings, cancel),
      m_timeline(m_context),
      m_picture(m_context),
      m_zoom(m_context),
      m_effects(m_context),
      m_overlays(m_context),
      m_cursor(m_context),
      m_soundtrack(m_context),
      m_controlBar(m_context) {}

// Undoes the option Prepare sets, so the compositor's pictures include the cursor again after the
// publish.
CPublishRun::~CPublishRun() {
    m_context.compositor.Options().bTableCursorApart = false;
}

bool CPublishRun::Run(const std::string& moviePath, SPublishResults& results) {
    m_context.prompter.BeginProgress("Creating Adobe Flash movie");
    // Nothing changes the project while it is published.
    const CFrameListHold hold(m_context.compositor);
    Prepare();
    Walk();
    Finish();
    const bool saved = Save(moviePath, results);
    m_context.prompter.EndProgress();
    return saved;
}

void CPublishRun::Prepare() {
    const CPublishSettings& settings = m_context.settings;
    // The movie shows the cursor as an object of its own, so the pictures leave it out.
    m_context.compositor.Options().bTableCursorApart = true;
    // One frame's length in milliseconds from the clamped rate: 25 frames per second gives 40 ms.
    m_context.fMovieFrameMs = 1000.0 / std::clamp(settings.m_nFrameRate, 1, 120);
    const SBarSize bar = CControlBarStep::SizeFor(settings, m_context.project.m_nWidth);
    auto geometry = [&](int32_t panelWidth) {
        return ComputeGeometry(m_context.project.m_nWidth, m_context.project.m_nHeight,
                               settings.m_nDisplayWidth, settings.m_nDisplayHeight, panelWidth,
                               bar.nHeight, bar.nExtraRow, settings.m_bControlsOverDemo,
                               settings.m_bKeepAspect);
    };
    // Without a beside-the-picture chapter panel, this first measure with no panel stands.
    m_context.geometry = geometry(0);
    if (settings.m_bChapterIndexBeside && ChapterIndexWanted(settings)) {
        // The panel's width chooses the units per pixel, and the units set the titles' margins:
        // a second measure settles both.
        const std::vector<const CFrameInfo*> titles = ChapterTitles();
        // At most two passes, and none when there are no titles or the bubble drawing cannot
        // start.
        for (int pass = 0; pass < 2 && !titles.empty() && EnsureBubbleGui(); ++pass) {
            m_context.geometry = geometry(ChapterPanelWidth(m_context, titles));
        }
    }
    MeasurePicture();
    m_timeline.StartMainTimeline();
    m_controlBar.Prepare();
    m_picture.Prepare();
}

std::vector<const CFrameInfo*> CPublishRun::ChapterTitles() {
    std::vector<const CFrameInfo*> titles;
    // Titles come in play order and stop at kMaxChapters.
    for (const uint32_t index : PlayOrder(m_context.project)) {
        const CFrameInfo* pFrame = m_context.project.FrameAt(index);
        if (pFrame != nullptr && pFrame->HasChapter() &&
            titles.size() < COverlayStep::kMaxChapters) {
            titles.push_back(pFrame);
        }
    }
    return titles;
}

void CPublishRun::MeasurePicture() {
    const SMovieGeometry& g = m_context.geometry;
    m_context.nPictureWidth = g.nWidth;
    m_context.nPictureHeight = g.nHeight;
    if (m_context.project.FrameCount() == 0) {
        return;
    }
    m_context.compositor.GoToFrame(0);
    const CPixelPicture& shown = m_context.compositor.ShownPicture();
    // The picture counts as panned only when it is at least the movie's size on both sides and
    // larger on one. With a 800 x 600 movie, 1920 x 1080 is panned, while 1920 x 500 is not.
    if (shown.m_nWidth >= g.nWidth && shown.m_nHeight >= g.nHeight &&
        (shown.m_nWidth > g.nWidth || shown.m_nHeight > g.nHeight)) {
        m_context.nPictureWidth = shown.m_nWidth;
        m_context.nPictureHeight = shown.m_nHeight;
        m_context.bPanned = true;
    }
}

bool CPublishRun::MemoryProbe() {
    const SMovieGeometry& g = m_context.geometry;
    // Needs 16 bytes per movie pixel: 800 x 600 needs 7,680,000 bytes. Memory the system does not
    // report never stops the build.
    const int64_t need = int64_t(g.nWidth) * g.nHeight * 16;
    const int64_t available = AvailableMemory();
    if (available < 0 || available >= need) {
        return true;
    }
    m_context.prompter.Message(
        {"You are running low on system memory.  Your movie has been truncated.",
         "Quillo Memory Usage Warning", EMsgIcon::Warning});
    return false;
}

void CPublishRun::Walk() {
    SPublishContext& c = m_context;
    const CPublishSettings& settings = c.settings;
    m_timeline.Plan();
    m_zoom.Start();
    const std::vector<uint32_t>& order = m_timeline.Order();
    bool firstPicture = true;
    bool zoomed = false;
    for (size_t j = 0; j < order.size(); ++j) {
        const uint32_t index = order[j];
        CFrameInfo& frame = m_timeline.ProjectFrame(index);
        // Setting cancel lets this frame finish; the Cancelled check at the end of the loop then
        // truncates the movie.
        if (!MemoryProbe()) {
            c.cancel = true;
        }
        // All three steps start the new segment together; the picture step redraws the whole
        // picture there.
        if (m_timeline.SplitIfDue()) {
            m_picture.StartSegment();
            m_zoom.StartSegment();
            m_cursor.StartSegment();
        }
        m_zoom.FollowPan(frame);
        c.compositor.GoToFrame(index);
        m_timeline.NoteStart(index);
        m_overlays.NoteChapter(frame, index);
        const SZoomView target = m_zoom.TargetOf(frame);
        zoomed = m_zoom.ShowsZoomed(target);
        if (frame.m_bResync != 0) {
            m_timeline.RequestSplit(CTimelineStep::kSegmentFrames);
        }

        m_picture.TakeShownPicture();
        // Start effects and the timing origin can move nNextFrame, so `first` is taken again after
        // them.
        uint32_t first = c.nNextFrame;
        // Only the first picture is deferred, and only with zoom in at start; AddStartEffects
        // places it.
        const bool defer = firstPicture && settings.m_bZoomInStart;
        CSwfBitmapRect* pFirst = m_picture.Place(
            {.nFadeFrames = m_effects.FadeFrames(frame), .bZoomed = zoomed, .bDefer = defer});
        if (firstPicture) {
            firstPicture = false;
            m_effects.AddStartEffects(pFirst);
            m_timeline.SetTimingOrigin(c.nNextFrame);
            first = c.nNextFrame;
        }
        m_cursor.AddInputEffects(frame);
        m_overlays.AddTalkBubble(frame, index);
        m_soundtrack.AddFrameSounds(frame, index,
                                    {m_timeline.StartMs(j), m_timeline.DurationMs(j)});
        m_overlays.AddHotspot(frame, index);

        m_timeline.AddPause(frame);
        // A frame in which only the cursor moves and which is over before its movie frame is
        // shares that movie frame with the next one: the cursor's path shows it, and the movie
        // keeps the recorded pace instead of giving every such frame a movie frame of its own.
        const bool folded = j > 0 && j + 1 < order.size() && !m_picture.PlacedAny() &&
                            CCursorStep::ChangesOnlyCursor(frame) && m_timeline.EndsWithinFrame(j);
        const uint32_t end = folded ? c.nNextFrame : m_timeline.EndFrame(j);
        m_zoom.AddSteps(frame, target, first, end);
        const uint32_t fadeStart = m_effects.AddTransition(frame, first, end);
        // A fade start of 0 means no transition; the last frame has no next frame to note it for.
        if (fadeStart != 0 && j + 1 < order.size()) {
            m_timeline.NoteFadeStart(order[j + 1], fadeStart);
        }
        c.nNextFrame = end;
        // A sound that the next frame starts must fit in one segment.
        if (j + 1 < order.size()) {
            m_timeline.FitSound(m_soundtrack.SoundFrames(m_timeline.ProjectFrame(order[j + 1])));
        }
        m_timeline.NumberVideoFrames(c.nNextFrame);
        m_overlays.AddFrameLink(frame, index);
        m_cursor.AddCursorMotion(frame, first, end);
        c.prompter.SetProgress(int(100 * (j + 1) / order.size()));
        // Checked after the frame's content is complete, so a cut-short movie ends on a whole
        // frame.
        if (c.Cancelled()) {
            m_bTerminated = true;
            break;
        }
    }
    m_cursor.Finish();
    // A cut-short movie gets no end effect. Otherwise a whole final picture is placed and the
    // movie gains one more frame.
    if (!m_bTerminated && (settings.m_bFadeOutEnd || settings.m_bZoomOutEnd)) {
        CSwfBitmapRect* pFinal =
            m_picture.Place({.bWhole = true,
                             .nFadeFrames = m_effects.FadeFrames(*c.project.LastFrame()),
                             .bZoomed = zoomed,
                             .bDefer = settings.m_bZoomOutEnd});
        m_effects.AddEndEffects(pFinal);
        ++c.nNextFrame;
    }
}

void CPublishRun::Finish() {
    SPublishContext& c = m_context;
    c.prompter.BeginProgress("Creating Adobe Flash movie");
    m_overlays.CompleteInteractions(m_timeline.FrameStarts(), m_timeline.FadeStarts());
    // The length reaches past the last effect frame and is never below kMinFrames.
    const uint32_t length =
        std::max({c.nNextFrame, c.nLastEffectFrame + 1, CTimelineStep::kMinFrames});
    m_timeline.NumberVideoFrames(length);
    c.nNextFrame = length;
    c.prompter.BeginProgress(kInsertProgressCaption);
    m_soundtrack.InsertSoundtrack();
    c.Frame(length - 1);
    m_timeline.EndOfMovie();
    m_overlays.AddChapterIndex(m_controlBar.ControlTimeline());
    m_controlBar.AddControl(m_zoom.FirstView(), m_timeline.TimingOrigin());
    m_timeline.AddSegmentSprites();
    m_controlBar.AddInfoBox();
    // Frees the picture canvas and caches once every step that uses them is done.
    m_picture.Release();
}

bool CPublishRun::Save(const std::string& moviePath, SPublishResults& results) {
    CSwfMovie& main = m_context.segments.Main();
    m_context.prompter.BeginProgress("Finishing flash movie");
    // The movie is written and compressed under a temporary name beside it, which becomes the
    // movie only once both have succeeded.
    CReplacingFile staged;
    // Opening and closing the staged file first reports a path that cannot be written before the
    // movie is built into it.
    bool ok = staged.Open(moviePath) && staged.Close();
    if (!ok) {
        m_strError = "Unable to write the movie " + moviePath + ": " + staged.Error();
    }
    CSaveProgress progress(m_context.prompter, m_context.cancel, !m_bTerminated);
    if (ok && !main.Save(staged.TempPath(), &progress)) {
        ok = false;
        m_strError = "Unable to write the movie " + moviePath + ": " + main.Error();
    } else if (ok && main.WasCancelled()) {
        m_bTerminated = true;
    }
    std::string why;
    // A cancelled build still gives a playable movie of the frames placed so far.
    if (ok && !m_context.settings.m_bVideoExport && !CompressSwfFile(staged.TempPath(), &why)) {
        ok = false;
        m_strError = "Unable to compress the movie " + moviePath + ": " + why;
    }
    const uint32_t frames = m_context.nNextFrame;
    results.nFrameCount = frames;
    // Rounds down: 95 frames at 10 frames per second give 9 seconds.
    results.nPlayingSeconds = int32_t(frames / std::max(1, m_context.settings.m_nFrameRate));
    results.bCancelled = m_bTerminated;
    results.strMoviePath = moviePath;
    results.geometry = m_context.geometry;
    results.soundtrack = m_context.soundtrack;
    if (ok && !staged.Commit()) {
        ok = false;
        m_strError = "Unable to write the movie " + moviePath + ": " + staged.Error();
    }
    if (!ok) {
        // On failure the staged file is dropped and the movie path keeps whatever it held before.
        staged.Discard();
        results.nSizeKB = -1;
    } else if (m_bTerminated) {
        results.nSizeKB = -1;
    } else {
        std::error_code ec;
        const auto size = std::filesystem::file_size(moviePath, ec);
        // Rounded to the nearest KB: 1536 bytes give 2.
        results.nSizeKB = ec ? -1 : int64_t((size + 512) / 1024);
        // The frames' share of the work ends below 100; the movie is whole only now.
        m_context.prompter.SetProgress(100);
    }
    // The run's own error comes first, then the steps' lines; trailing line ends are removed.
    results.strError =
        m_strError.empty() ? m_context.strErrors : m_strError + "\n" + m_context.strErrors;
    while (!results.strError.empty() && results.strError.back() == '\n') {
        results.strError.pop_back();
    }
    return ok;
}
