/*
 * Builds test recordings by drawing into an in-memory screen and passing each changed rectangle
 * through the real capture stream, then publishes them and inspects the results. CMemoryRecording
 * keeps two pixel buffers: m_Screen, which Fill and Paint change, and m_Before, the screen as of
 * the last capture. Capture writes the rectangle's old and new pixels and then makes the two
 * buffers equal again. Finish must run after the last Capture and before Compositor, Picture or
 * Publish, because it stops the stream, opens the written files and creates the compositor. The
 * remaining helpers read the structural judge's JSON report and compare pictures channel by
 * channel.
 */
#include "tests/publish/PublishFixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "swf/SwfColor.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"

// The screen starts all zero, and m_Before copies it, so the first capture's old pixels are zeros.
CMemoryRecording::CMemoryRecording(const std::string& dir, int width, int height)
    : m_nWidth(width), m_nHeight(height), m_Screen(size_t(width) * height, 0) {
    m_Stream.Begin(m_Project, dir, width, height, true);
    m_Before = m_Screen;
}

// Removes the two capture files that Finish recorded. The error_code overload keeps a failure, or
// the empty paths left when Finish never ran, from throwing in a destructor.
CMemoryRecording::~CMemoryRecording() {
    std::error_code ec;
    std::filesystem::remove(m_strData, ec);
    std::filesystem::remove(m_strIndex, ec);
}

void CMemoryRecording::Fill(int l, int t, int r, int b, uint32_t colour) {
    Paint(l, t, r, b, [colour](int, int) { return colour; });
}

// Both corners are inclusive and must lie on the screen. The top byte is cleared, so pixels hold
// only the 24 colour bits.
void CMemoryRecording::Paint(int l, int t, int r, int b,
                             const std::function<uint32_t(int, int)>& paint) {
    for (int y = t; y <= b; ++y) {
        for (int x = l; x <= r; ++x) {
            At(x, y) = paint(x, y) & 0xFFFFFF;
        }
    }
}

CFrameInfo& CMemoryRecording::Capture(int l, int t, int r, int b, int32_t duration) {
    CFrameInfo& frame = m_Stream.AppendCapturedFrame();
    // The old pixels come from m_Before and the new ones from m_Screen, both rows m_nWidth pixels
    // apart.
    m_Stream.WriteRect(l, t, r, b, m_Before.data(), size_t(m_nWidth), kRecordOldPixels);
    m_Stream.WriteRect(l, t, r, b, m_Screen.data(), size_t(m_nWidth), kRecordNewPixels);
    frame.m_nDuration = duration;
    // The recorded length is at least 1 even for a zero duration.
    frame.m_nRecordedDuration = std::max(duration, 1);
    // Only a rectangle covering the whole screen, such as (0, 0)-(63, 47) on 64 x 48, marks a key
    // frame.
    if (l == 0 && t == 0 && r == m_nWidth - 1 && b == m_nHeight - 1) {
        frame.m_bKeyFrame = 1;
    }
    // The next capture's old pixels are this capture's new ones.
    m_Before = m_Screen;
    return frame;
}

bool CMemoryRecording::Finish() {
    SCaptureFiles files;
    if (!m_Stream.Stop(files)) {
        return false;
    }
    m_strData = files.dataPath;
    m_strIndex = files.indexPath;
    if (!m_File.OpenCapture(files.dataPath, files.indexPath)) {
        return false;
    }
    // The compositor reads frames back from the capture files just opened, not from the in-memory
    // screen.
    m_pCompositor = std::make_unique<CFrameCompositor>(m_Project);
    m_pCompositor->SetSources({&m_File});
    m_pCompositor->Options().bOutputRunning = true;
    return true;
}

// Requires Finish to have succeeded; the compositor does not exist before that.
std::vector<uint32_t> CMemoryRecording::Picture(uint32_t index) {
    m_pCompositor->GoToFrame(index);
    return m_pCompositor->ShownPicture().m_Pixels;
}

// The control bar is switched off before `edit` runs, so a test that wants the bar must switch it
// on in `edit`. CreateMovie runs to the end before ExpectPlays, and the returned path names
// BASE.swf even when no movie was written.
SPublished Publish(CMemoryRecording& recording, CScriptedPrompter& prompter,
                   const std::string& outBase, const std::function<void(CPublishSettings&)>& edit) {
    CMoviePublisher publisher(recording.Project(), recording.Compositor(), prompter);
    publisher.Settings().m_bControlBar = false;
    if (edit) {
        edit(publisher.Settings());
    }
    publisher.CreateMovie(outBase);
    ExpectPlays(outBase + ".swf");
    return {publisher.Results(), outBase + ".swf"};
}

// A movie that was not written is skipped here, so a failed publish is judged only by its results.
void ExpectPlays(const std::string& movie) {
    if (!std::filesystem::exists(movie)) {
        return;
    }
    // The same single-quote escaping as the page scripts use, so paths with spaces, '#' or quotes
    // reach the player whole.
    std::string quoted = "'";
    for (char c : movie) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += "'";
    // Both output streams go to MOVIE.play.txt, and any non-zero exit fails the expectation.
    const std::string command =
        std::string(QUILLO_CLI) + " play " + quoted + " > " + quoted + ".play.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << "the own player did not play " << movie << " (see " << movie << ".play.txt)";
}

// A shot smaller than width x height is not read: every pixel counts as differing, with the
// largest difference 255. Otherwise only the top-left width x height area is compared.
SPictureDiff Compare(const QImage& shot, const std::vector<uint32_t>& picture, int width,
                     int height) {
    SPictureDiff diff;
    if (shot.width() < width || shot.height() < height) {
        diff.nMaxChannel = 255;
        diff.nDiffering = width * height;
        return diff;
    }
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < height; ++y) {
        // After conversion to RGB32, each row is read as 32-bit pixels; the top byte is masked off
        // below.
        const auto* row = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t a = row[x] & 0xFFFFFF;
            const uint32_t b = picture[size_t(y) * width + x] & 0xFFFFFF;
            int worst = 0;
            // s takes 0, 8 and 16, one shift per colour channel. For example, a 2 x 2 picture
            // whose only difference is 10 in one channel of one pixel gives nMaxChannel 10,
            // nDiffering 1 and fMean 10 / 12.
            for (int s = 0; s < 24; s += 8) {
                const int d = std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
                worst = std::max(worst, d);
                total += d;
            }
            diff.nMaxChannel = std::max(diff.nMaxChannel, worst);
            diff.nDiffering += worst != 0 ? 1 : 0;
        }
    }
    diff.fMean = total / (3.0 * width * height);
    return diff;
}

std::string WriteClip(const std::string& path, uint32_t frames) {
    CSwfMovie movie;
    // Sizes are in twips, 20 to a pixel, so the stage is 40 x 40 pixels.
    movie.SetStageSize(40 * 20, 40 * 20);
    movie.SetFrameRate(10);
    std::vector<std::unique_ptr<CSwfRectangle>> bars;
    for (uint32_t i = 0; i < frames; ++i) {
        // Frame i's bar is 40 pixels wide and (i + 1) * 4 pixels tall, so three frames give bars
        // of 4, 8 and 12 rows.
        auto bar = std::make_unique<CSwfRectangle>(0, 0, 40 * 20 - 1, int32_t(i + 1) * 80 - 1);
        bar->SetFillColor(CSwfColor(255, 255, 255, 255));
        bar->SetLineWidth(0);
        movie.GetFrame(i).AddObject(*bar);
        // The vector keeps each rectangle alive until Save has run.
        bars.push_back(std::move(bar));
    }
    EXPECT_TRUE(movie.Save(path)) << movie.Error();
    return path;
}

QImage ToImage(const std::vector<uint32_t>& picture, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The alpha byte is set so the image is fully opaque.
            row[x] = picture[size_t(y) * w + x] | 0xFF000000u;
        }
    }
    return image;
}

int Worst(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The ASSERTs return only from this helper; the calling test goes on. A warning that mentions
// "unknown" or "raw" counts as a failure.
void ExpectCleanParse(const SJudgeRun& parsed) {
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    ASSERT_TRUE(parsed.json.contains("header")) << "the report was not read";
    EXPECT_TRUE(parsed.json["errors"].toArray().isEmpty()) << parsed.output;
    for (const QJsonValue& w : parsed.json["warnings"].toArray()) {
        const QString text = w.toString();
        EXPECT_FALSE(text.contains("unknown", Qt::CaseInsensitive) ||
                     text.contains("raw", Qt::CaseInsensitive))
            << text.toStdString();
    }
}

// Walks the tags depth-first and descends into each tag's nested "tags". A later definition with
// the same id overwrites an earlier one.
void CollectDefinitions(const QJsonArray& tags, std::map<int, QJsonObject>& byId) {
    for (const QJsonValue& value : tags) {
        const QJsonObject tag = value.toObject();
        if (tag.contains("id")) {
            byId[tag["id"].toInt()] = tag;
        }
        if (tag.contains("tags")) {
            CollectDefinitions(tag["tags"].toArray(), byId);
        }
    }
}

// For each definition, in ascending id order, takes the value that follows "/control:position"
// among one condition's action values. The flag resets for each condition but carries across its
// actions, and a string value that is not a number gives 0.
std::vector<int> SeekPositions(const QJsonArray& tags) {
    std::map<int, QJsonObject> byId;
    CollectDefinitions(tags, byId);
    std::vector<int> out;
    for (const auto& [id, tag] : byId) {
        for (const QJsonValue& c : tag["conditionActions"].toArray()) {
            bool next = false;
            for (const QJsonValue& a : c.toObject()["actions"].toArray()) {
                for (const QJsonValue& v : a.toObject()["values"].toArray()) {
                    if (next) {
                        out.push_back(v.isString() ? v.toString().toInt() : v.toInt());
                    }
                    next = v.toString() == "/control:position";
                }
            }
        }
    }
    return out;
}

// A tag's own pushed strings come before those of the tags nested in it, so texts keep tag order
// with each sprite's texts right after it.
std::vector<QString> PushedTexts(const QJsonArray& tags) {
    std::vector<QString> out;
    for (const QJsonValue& tag : tags) {
        const QJsonObject object = tag.toObject();
        for (const QJsonValue& action : object["actions"].toArray()) {
            for (const QJsonValue& v : action.toObject()["values"].toArray()) {
                if (v.isString()) {
                    out.push_back(v.toString());
                }
            }
        }
        if (object.contains("tags")) {
            const std::vector<QString> inner = PushedTexts(object["tags"].toArray());
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}
