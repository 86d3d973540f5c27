// Hotspots in the published movie, read back by the structural parser (the animation of each
// style in the hotspot sprite, the button's actions) and played in the player (a waiting hotspot
// holds the movie until it is clicked).
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "editor/FrameOverlays.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

// What one hotspot sprite does, frame by frame.
struct SHotspotTimeline {
    std::vector<std::vector<int>> alphas;  // per frame: alpha of each object placed there
    int loopAt = -1;                       // frame whose script goes back
    int loopTo = -1;                       // 0-based frame it goes back to
    int stopAt = -1;                       // frame whose script stops
    QJsonArray buttonActions;              // the release actions of the hotspot's button
};

int AlphaOf(const QString& colour) {
    return colour.size() == 9 ? colour.mid(7, 2).toInt(nullptr, 16) : -1;
}

// The alpha an object shows: its fill's, or for an outline its line's.
int ShapeAlpha(const QJsonObject& shape) {
    const QJsonArray fills = shape["fills"].toArray();
    if (!fills.isEmpty()) {
        return AlphaOf(fills[0].toObject()["color"].toString());
    }
    const QJsonArray lines = shape["lines"].toArray();
    if (!lines.isEmpty()) {
        return AlphaOf(lines[0].toObject()["fill"].toObject()["color"].toString());
    }
    return -1;
}

// The first placement in the movie whose name starts with `prefix`.
QJsonObject FindNamed(const QJsonArray& tags, const QString& prefix) {
    for (const QJsonValue& value : tags) {
        const QJsonObject tag = value.toObject();
        if (tag["kind"].toString() == "PlaceObject" && tag["name"].toString().startsWith(prefix)) {
            return tag;
        }
        if (tag.contains("tags")) {
            if (QJsonObject inner = FindNamed(tag["tags"].toArray(), prefix); !inner.isEmpty()) {
                return inner;
            }
        }
    }
    return {};
}

SHotspotTimeline ReadHotspot(const QJsonArray& tags) {
    std::map<int, QJsonObject> byId;
    CollectDefinitions(tags, byId);
    SHotspotTimeline out;
    const QJsonObject placed = FindNamed(tags, "hot");
    EXPECT_FALSE(placed.isEmpty()) << "no hotspot sprite";
    const QJsonObject sprite = byId[placed["characterId"].toInt()];
    out.alphas.emplace_back();
    for (const QJsonValue& value : sprite["tags"].toArray()) {
        const QJsonObject tag = value.toObject();
        const QString kind = tag["kind"].toString();
        const int frame = int(out.alphas.size()) - 1;
        if (kind == "ShowFrame") {
            out.alphas.emplace_back();
        } else if (kind == "PlaceObject" && !tag["move"].toBool()) {
            out.alphas.back().push_back(ShapeAlpha(byId[tag["characterId"].toInt()]));
        } else if (kind == "DoAction") {
            for (const QJsonValue& a : tag["actions"].toArray()) {
                const QString op = a.toObject()["op"].toString();
                if (op == "GotoFrame") {
                    out.loopAt = frame;
                    out.loopTo = a.toObject()["frame"].toInt();
                } else if (op == "Stop") {
                    out.stopAt = frame;
                }
            }
        }
    }
    out.alphas.pop_back();
    // The button placed at the same layer carries the click.
    for (const auto& [id, tag] : byId) {
        if (tag["kind"].toString() == "DefineButton") {
            for (const QJsonValue& c : tag["conditionActions"].toArray()) {
                for (const QJsonValue& a : c.toObject()["actions"].toArray()) {
                    out.buttonActions.append(a);
                }
            }
        }
    }
    return out;
}

std::vector<QString> Pushed(const QJsonArray& actions) {
    QJsonObject block;
    block["actions"] = actions;
    return PushedTexts(QJsonArray{block});
}

bool HasOp(const QJsonArray& actions, const QString& op) {
    return std::any_of(actions.begin(), actions.end(),
                       [&](const QJsonValue& a) { return a.toObject()["op"].toString() == op; });
}

// The alpha multiplier of each placement of the hotspot sprite's first bitmap shape, frame by
// frame (-1: not placed anew in that frame), and the frames whose scripts stop.
struct SPictureTimeline {
    std::vector<double> alphas;
    std::vector<int> stops;
    QJsonObject shape;   // the shape that shows the picture
    QJsonObject bitmap;  // its bitmap
};

SPictureTimeline ReadPicture(const QJsonArray& tags) {
    std::map<int, QJsonObject> byId;
    CollectDefinitions(tags, byId);
    SPictureTimeline out;
    const QJsonObject sprite = byId[FindNamed(tags, "hot")["characterId"].toInt()];
    out.alphas.push_back(-1);
    for (const QJsonValue& value : sprite["tags"].toArray()) {
        const QJsonObject tag = value.toObject();
        const QString kind = tag["kind"].toString();
        if (kind == "ShowFrame") {
            out.alphas.push_back(-1);
        } else if (kind == "PlaceObject" && !tag["move"].toBool()) {
            const QJsonObject shape = byId[tag["characterId"].toInt()];
            const QJsonArray fills = shape["fills"].toArray();
            if (fills.isEmpty() || !fills[0].toObject().contains("bitmapId")) {
                continue;
            }
            out.shape = shape;
            out.bitmap = byId[fills[0].toObject()["bitmapId"].toInt()];
            const QJsonObject cx = tag["colorTransform"].toObject();
            out.alphas.back() = cx.contains("alphaMult") ? cx["alphaMult"].toDouble() : 1.0;
        } else if (kind == "DoAction" && HasOp(tag["actions"].toArray(), "Stop")) {
            out.stops.push_back(int(out.alphas.size()) - 1);
        }
    }
    out.alphas.pop_back();
    return out;
}

// A picture of 40 x 20 pixels: red on the left, blue on the right, a transparent top-left
// corner of 6 x 6.
std::string WritePicture(const std::string& path) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(220, 30, 30));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (x >= 20) {
                picture.setPixelColor(x, y, QColor(30, 40, 210));
            } else if (x < 6 && y < 6) {
                picture.setPixelColor(x, y, QColor(0, 0, 0, 0));
            }
        }
    }
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    return path;
}

// Makes the frame's hotspot an "Image" hotspot on (20, 30)-(120, 90) that shows `file`.
void ShowPicture(CFrameInfo& f, const std::string& file, int16_t widthPct, int16_t heightPct,
                 int16_t transparency) {
    f.m_nHotspotStyle = kHotspotImage;
    f.m_rcHotspot = {20, 30, 120, 90};
    f.m_pszHotspotImage = file;
    f.m_nImageWidthPct = widthPct;
    f.m_nImageHeightPct = heightPct;
    f.m_nImageTransparency = transparency;
}

class HotspotMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    // Five frames of half a second in flat colours; frame 2 gets the hotspot `edit` makes.
    CMemoryRecording& Record(const std::function<void(CFrameInfo&)>& edit) {
        m_pRec = std::make_unique<CMemoryRecording>(m_Dir.Path().string(), kW, kH);
        const uint32_t colours[] = {0x3060A0, 0xC04040, 0x40A040, 0xE0C020, 0x8040C0};
        for (int i = 0; i < 5; ++i) {
            m_pRec->Fill(0, 0, kW - 1, kH - 1, colours[i]);
            CFrameInfo& frame = m_pRec->Capture(0, 0, kW - 1, kH - 1, 50);
            frame.m_nRecordedDuration = 50;
            if (i == 1) {
                frame.m_bHotspot = 1;
                frame.m_crHotspot = 0x0000FF;
                frame.m_nHotspotThickness = 4;
                frame.m_nHotspotLevel = 80;
                frame.m_bHotspotRectExact = 1;
                edit(frame);
            }
        }
        EXPECT_TRUE(m_pRec->Finish());
        return *m_pRec;
    }

    QJsonArray PublishAndParse(const std::string& name) {
        const SPublished pub = Publish(*m_pRec, m_Prompter, m_Dir.File(name),
                                       [](CPublishSettings& s) { s.m_bCreateWebPage = false; });
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        m_strMovie = pub.movie;
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ExpectCleanParse(parsed);
        return parsed.json["tags"].toArray();
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
    std::unique_ptr<CMemoryRecording> m_pRec;
    std::string m_strMovie;
};

// The animation of each style: how long a cycle is, where it loops or stops, and the alphas of
// its first frames.
TEST_F(HotspotMovieTest, StylesAnimateInTheirCycles) {
    struct SCase {
        const char* name;
        uint8_t style;
        SRect rc;
        int loopTo;
        int loopAt;
        int stopAt;
        std::vector<int> firstAlphas;   // of the first object placed in frames 0, 1, ...
        std::vector<int> placedFrames;  // the first frames that place anything
    };
    const std::vector<SCase> cases = {
        {"Glow repeats every 38 frames",
         kHotspotGlow,
         {20, 20, 120, 40},
         0,
         38,
         -1,
         {0, 6, 12, 19},
         {0, 1, 2, 3}},
        {"Oval repeats every 41 frames",
         kHotspotOval,
         {20, 20, 120, 40},
         0,
         41,
         -1,
         {50, 60, 70, 80},
         {0, 1, 2}},
        {"Oblong repeats every 41 frames",
         kHotspotOblong,
         {20, 20, 120, 40},
         0,
         41,
         -1,
         {50, 60, 70},
         {0, 1, 2}},
        {"Zoom Oval zooms 19 frames once, then repeats 41",
         kHotspotZoomOval,
         {20, 20, 120, 40},
         19,
         60,
         -1,
         {10},
         {0, 1, 2}},
        {"Shade at level 80 fades in and stays",
         kHotspotShade,
         {20, 20, 120, 40},
         -1,
         -1,
         5,
         {10, 20, 30, 40, 51},
         {0, 1, 2, 3, 4}},
        {"Ripple on a side of 40 shows a ring for 2 frames",
         kHotspotRipple,
         {40, 40, 80, 80},
         0,
         19,
         -1,
         {142},
         {0, 2, 4, 6}},
        {"Ripple on a side of 61 shows a ring for 1 frame",
         kHotspotRipple,
         {40, 20, 101, 81},
         0,
         14,
         -1,
         {145},
         {0, 1, 2, 3}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = c.style;
            f.m_rcHotspot = c.rc;
        });
        const SHotspotTimeline t = ReadHotspot(PublishAndParse("style"));
        EXPECT_EQ(t.loopTo, c.loopTo);
        EXPECT_EQ(t.loopAt, c.loopAt);
        EXPECT_EQ(t.stopAt, c.stopAt);
        for (size_t i = 0; i < c.firstAlphas.size(); ++i) {
            ASSERT_LT(i, t.alphas.size());
            ASSERT_FALSE(t.alphas[i].empty()) << "frame " << i;
            EXPECT_EQ(t.alphas[i][0], c.firstAlphas[i]) << "frame " << i;
        }
        std::vector<int> placed;
        for (size_t i = 0; i < t.alphas.size() && placed.size() < c.placedFrames.size(); ++i) {
            if (!t.alphas[i].empty()) {
                placed.push_back(int(i));
            }
        }
        EXPECT_EQ(placed, c.placedFrames);
    }
}

// What a click on the button does for each action.
TEST_F(HotspotMovieTest, ClicksActAsTheHotspotSays) {
    struct SCase {
        const char* name;
        std::function<void(CFrameInfo&)> edit;
        std::vector<QString> pushed;  // texts the release actions must push
        std::vector<QString> absent;  // texts they must not
        bool stops;
        bool opens;
    };
    const std::vector<SCase> cases = {
        {"go to frame 4",
         [](CFrameInfo& f) {
             f.m_bHotspotGoto = 1;
             f.m_nHotspotGotoFrame = 4;
         },
         {"/control:position", "/control:seek_flag", "/control:keep_playing"},
         {"/control:playing"},
         false,
         false},
        {"Stop",
         [](CFrameInfo& f) {
             f.m_bHotspotGoto = 1;
             f.m_nHotspotGotoFrame = 0;
         },
         {"/control:playing", "0"},
         {"/control:position"},
         true,
         false},
        {"address with a target",
         [](CFrameInfo& f) {
             f.m_bHotspotUrl = 1;
             f.m_pszHotspotUrl = "https://example.org/a b?x=\"1\"#c";
             f.m_pszHotspotTarget = "_blank";
         },
         {"/control:position"},
         {},
         false,
         true},
        {"hover animation and Ignore Click",
         [](CFrameInfo& f) {
             f.m_bIgnoreClick = 1;
             f.m_bHotspotAnimateOnHover = 1;
         },
         {},
         {"/control:position", "/control:playing"},
         false,
         false},
        {"Ignore Click with an address",
         [](CFrameInfo& f) {
             f.m_bIgnoreClick = 1;
             f.m_bHotspotUrl = 1;
             f.m_pszHotspotUrl = "https://example.org/";
         },
         {},
         {"/control:position", "/control:playing"},
         false,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotMouse;
            f.m_rcHotspot = {20, 20, 60, 60};
            c.edit(f);
        });
        const SHotspotTimeline t = ReadHotspot(PublishAndParse("click"));
        const std::vector<QString> pushed = Pushed(t.buttonActions);
        for (const QString& text : c.pushed) {
            EXPECT_NE(std::find(pushed.begin(), pushed.end(), text), pushed.end())
                << text.toStdString();
        }
        for (const QString& text : c.absent) {
            EXPECT_EQ(std::find(pushed.begin(), pushed.end(), text), pushed.end())
                << text.toStdString();
        }
        EXPECT_EQ(HasOp(t.buttonActions, "Stop"), c.stops);
        EXPECT_EQ(HasOp(t.buttonActions, "GetUrl"), c.opens);
        // Hovering plays the hotspot's own sprite, which waits at its first frame.
        CFrameInfo probe;
        c.edit(probe);
        const bool hovers = probe.m_bHotspotAnimateOnHover != 0;
        EXPECT_EQ(HasOp(t.buttonActions, "Play"), hovers);
        if (hovers) {
            EXPECT_EQ(t.stopAt, 0) << "the animation waits for the pointer";
        }
        if (c.opens) {
            for (const QJsonValue& a : t.buttonActions) {
                if (a.toObject()["op"].toString() == "GetUrl") {
                    EXPECT_EQ(a.toObject()["url"].toString(), "https://example.org/a b?x=\"1\"#c");
                    EXPECT_EQ(a.toObject()["target"].toString(), "_blank");
                }
            }
        }
    }
}

// A waiting hotspot holds the movie at its frame: a click beside it changes nothing, a click
// inside goes to its target frame.
TEST_F(HotspotMovieTest, WaitingHotspotHoldsUntilClickedInside) {
    CMemoryRecording& rec = Record([](CFrameInfo& f) {
        f.m_nHotspotStyle = kHotspotMouse;
        f.m_rcHotspot = {20, 20, 60, 60};
        f.m_bHotspotGoto = 1;
        f.m_nHotspotGotoFrame = 5;
        f.m_nDuration = 0;
    });
    PublishAndParse("wait");
    const std::string shots = m_Dir.File("shots");
    const SJudgeRun rendered =
        CSwfJudges::Render(m_strMovie, shots, "2.00,3.00,4.00", {"120,100@2.50", "40,40@3.50"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    struct SShot {
        const char* file;
        uint32_t frame;  // 0-based project frame on show
    };
    for (const SShot& s :
         {SShot{"shot-2.00.png", 1}, SShot{"shot-3.00.png", 1}, SShot{"shot-4.00.png", 4}}) {
        const QImage shot(QString::fromStdString(shots + "/" + s.file));
        const SPictureDiff diff = Compare(shot, rec.Picture(s.frame), kW, kH);
        EXPECT_EQ(diff.nDiffering, 0) << s.file << " should show frame " << s.frame + 1;
    }
}

// An "Image" hotspot shows its picture at the rectangle's corner in its size: faded in over
// half a second, held at its transparency while the frame lasts, then faded out over 0.3 s by
// the frames after it, which the movie starts when the hotspot's time is over.
TEST_F(HotspotMovieTest, ImagePictureFadesInHoldsAndFadesOut) {
    const std::string file = WritePicture(m_Dir.File("pointer #1.png"));
    Record([&](CFrameInfo& f) {
        ShowPicture(f, file, 200, 100, 25);
        f.m_nImageFadeIn = 50;
        f.m_nImageFadeOut = 30;
    });
    const QJsonArray tags = PublishAndParse("image");
    const SPictureTimeline t = ReadPicture(tags);
    ASSERT_FALSE(t.bitmap.isEmpty()) << "no picture in the hotspot sprite";
    EXPECT_EQ(t.bitmap["width"].toInt(), 40);
    EXPECT_EQ(t.bitmap["height"].toInt(), 20);
    // Twice as wide at 20 units per pixel, from the rectangle's corner.
    const QJsonObject bounds = t.shape["bounds"].toObject();
    EXPECT_EQ(bounds["xMin"].toInt(), 20 * 20);
    EXPECT_EQ(bounds["yMin"].toInt(), 30 * 20);
    EXPECT_NEAR(bounds["xMax"].toInt() - bounds["xMin"].toInt(), 80 * 20, 1);
    EXPECT_NEAR(bounds["yMax"].toInt() - bounds["yMin"].toInt(), 20 * 20, 1);
    // 10 frames a second: five fade-in steps, the held frame, three fade-out steps.
    ASSERT_GE(t.alphas.size(), 9u);
    const double full = 0.75;
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(t.alphas[k], full * (k + 1) / 6, 0.01) << "fade-in frame " << k;
    }
    EXPECT_NEAR(t.alphas[5], full, 0.01);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(t.alphas[6 + k], full * (3 - k) / 4, 0.01) << "fade-out frame " << k;
    }
    EXPECT_EQ(t.stops, (std::vector<int>{5, 9})) << "held, then gone";
    // Where the frame ends the main timeline sends the sprite into its fade-out.
    bool fadesOut = false;
    for (const QJsonValue& value : tags) {
        const QJsonArray actions = value.toObject()["actions"].toArray();
        for (int i = 0; i + 1 < actions.size(); ++i) {
            const QJsonObject a = actions[i].toObject();
            const QJsonObject b = actions[i + 1].toObject();
            fadesOut = fadesOut || (a["op"].toString() == "SetTarget" &&
                                    a["targetName"].toString().startsWith("hot") &&
                                    b["op"].toString() == "GotoFrame" && b["frame"].toInt() == 6);
        }
    }
    EXPECT_TRUE(fadesOut);
}

// A picture that cannot be read is a line of the publish error text; the movie is made and the
// hotspot's button still acts.
TEST_F(HotspotMovieTest, UnreadablePictureIsReportedAndTheButtonStillActs) {
    std::ofstream(m_Dir.File("broken.png"), std::ios::binary) << "not a picture";
    for (const std::string& file : {m_Dir.File("gone.png"), m_Dir.File("broken.png")}) {
        SCOPED_TRACE(file);
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotImage;
            f.m_rcHotspot = {20, 20, 60, 60};
            f.m_pszHotspotImage = file;
            f.m_bHotspotGoto = 1;
            f.m_nHotspotGotoFrame = 4;
        });
        const SPublished pub = Publish(*m_pRec, m_Prompter, m_Dir.File("broken"),
                                       [](CPublishSettings& s) { s.m_bCreateWebPage = false; });
        EXPECT_NE(pub.results.strError.find("picture of the hotspot on frame 2"), std::string::npos)
            << pub.results.strError;
        EXPECT_NE(pub.results.strError.find(file), std::string::npos) << pub.results.strError;
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ExpectCleanParse(parsed);
        const QJsonArray tags = parsed.json["tags"].toArray();
        EXPECT_TRUE(ReadPicture(tags).bitmap.isEmpty());
        EXPECT_EQ(SeekPositions(tags).size(), 1u) << "the button's seek";
    }
}

// Shown in the player, the picture looks as the editor draws it over the frame.
TEST_F(HotspotMovieTest, ImageHotspotShowsAsTheEditorDrawsIt) {
    const std::string file = WritePicture(m_Dir.File("pointer.png"));
    CMemoryRecording& rec = Record([&](CFrameInfo& f) {
        ShowPicture(f, file, 200, 200, 40);
        f.m_nImageFadeIn = 20;
        f.m_nDuration = 0;
    });
    PublishAndParse("shown");
    const std::string shots = m_Dir.File("image shots");
    const SJudgeRun rendered = CSwfJudges::Render(m_strMovie, shots, "1.50");
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const QImage shot = QImage(QString::fromStdString(shots + "/shot-1.50.png"))
                            .convertToFormat(QImage::Format_RGB32);
    QImage drawn = ToImage(rec.Picture(1), kW, kH);
    DrawFrameOverlays(rec.Project(), *rec.Project().FrameAt(1), drawn);
    // Inside the picture, away from the colour edges and the editor's dashed marker.
    struct SPoint {
        int x, y;
        const char* what;
    };
    for (const SPoint& p : {SPoint{27, 38, "transparent corner"}, SPoint{45, 55, "red half"},
                            SPoint{90, 50, "blue half"}, SPoint{70, 80, "red half, lower"},
                            SPoint{140, 100, "beside the picture"}}) {
        EXPECT_LT(Worst(shot.pixel(p.x, p.y), drawn.pixel(p.x, p.y)), 8)
            << p.what << " at " << p.x << "," << p.y;
    }
}

// A hotspot whose target the user did not choose (the next frame) lands on the start of the
// fade-out that ends its frame, so that the fade is seen; a chosen target lands on its frame.
TEST_F(HotspotMovieTest, UnchosenTargetLandsOnTheFadeOut) {
    struct SCase {
        const char* name;
        bool fades;
        bool chosen;
        int earlier;  // movie frames before the start of frame 3
    };
    // Frame 2 fades out over 0.3 s: three movie frames at 10 a second.
    const std::vector<SCase> cases = {{"next frame after a fade-out", true, false, 3},
                                      {"chosen frame after a fade-out", true, true, 0},
                                      {"next frame without a fade", false, false, 0}};
    int frameThree = 0;
    {
        Record([](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotMouse;
            f.m_rcHotspot = {20, 20, 60, 60};
            f.m_nFrameEffect = kEffectFadeOut;
            f.m_nFrameEffectDuration = 30;
            f.m_bHotspotGoto = 1;
            f.m_nHotspotGotoFrame = 3;
        });
        const std::vector<int> seeks = SeekPositions(PublishAndParse("fade"));
        ASSERT_EQ(seeks.size(), 1u);
        frameThree = seeks[0];
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotMouse;
            f.m_rcHotspot = {20, 20, 60, 60};
            if (c.fades) {
                f.m_nFrameEffect = kEffectFadeOut;
                f.m_nFrameEffectDuration = 30;
            } else {
                f.m_nDuration = 80;  // as long as with the fade
            }
            f.m_bHotspotGoto = c.chosen ? 1 : 0;
            f.m_nHotspotGotoFrame = 3;
        });
        const std::vector<int> seeks = SeekPositions(PublishAndParse("fade"));
        ASSERT_EQ(seeks.size(), 1u);
        EXPECT_EQ(seeks[0], frameThree - c.earlier);
    }
}

// With "secure_load" a "Flash Movie" hotspot locks the control sprite, which holds the movie
// until the hotspot movie has loaded more than two frames. A hotspot movie of two frames, which
// could never release the lock, does not lock.
TEST_F(HotspotMovieTest, SecureLoadLocksForHotspotMoviesThatCanRelease) {
    const std::string shortClip = WriteClip(m_Dir.File("short.swf"), 2);
    const std::string clip = WriteClip(m_Dir.File("clip.swf"), 10);
    auto publish = [&](bool secure, const std::string& file) {
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotFlashMovie;
            f.m_rcHotspot = {20, 20, 60, 60};
            f.m_pszHotspotImage = file;
        });
        const SPublished pub =
            Publish(*m_pRec, m_Prompter, m_Dir.File("locked"), [secure](CPublishSettings& s) {
                s.m_bCreateWebPage = false;
                s.m_bControlBar = true;
                s.m_bSecureLoad = secure;
            });
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        return PushedTexts(CSwfJudges::Parse(pub.movie).json["tags"].toArray());
    };
    auto pushes = [](const std::vector<QString>& texts, const QString& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_FALSE(pushes(publish(false, clip), "/control:locked"));
    EXPECT_FALSE(pushes(publish(true, shortClip), "/control:locked"));
    const std::vector<QString> locked = publish(true, clip);
    EXPECT_TRUE(pushes(locked, "/control:locked_movie"));
    EXPECT_TRUE(pushes(locked, "/control:locked"));
}

// A hotspot movie goes beside the published movie and is loaded by that name, never by the
// author's path; a missing one is a publish error and the movie is still made.
TEST_F(HotspotMovieTest, HotspotMoviesGoBesideTheMovie) {
    namespace fs = std::filesystem;
    fs::create_directories(m_Dir.File("clips dir"));
    fs::create_directories(m_Dir.File("out"));
    const std::string clip = m_Dir.File("clips dir/clip #1.swf");
    std::ofstream(clip, std::ios::binary) << "FWS-clip";
    auto publish = [&](const std::string& file) {
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotFlashMovie;
            f.m_rcHotspot = {20, 20, 60, 60};
            f.m_pszHotspotImage = file;
            f.m_nImageWidthPct = 50;
            f.m_nImageHeightPct = 50;
        });
        return Publish(*m_pRec, m_Prompter, m_Dir.File("out/movie"),
                       [](CPublishSettings& s) { s.m_bCreateWebPage = false; });
    };

    SPublished pub = publish(clip);
    EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    EXPECT_TRUE(fs::exists(m_Dir.File("out/clip #1.swf")));
    const std::vector<QString> pushed =
        PushedTexts(CSwfJudges::Parse(pub.movie).json["tags"].toArray());
    // Loaded by its name beside the movie, as an address: the "#" must not start a fragment.
    EXPECT_NE(std::find(pushed.begin(), pushed.end(), "clip%20%231.swf"), pushed.end());
    for (const QString& text : pushed) {
        EXPECT_FALSE(text.contains("clips dir")) << text.toStdString();
    }

    pub = publish(m_Dir.File("clips dir/gone.swf"));
    EXPECT_NE(pub.results.strError.find("gone.swf cannot be found"), std::string::npos)
        << pub.results.strError;
    EXPECT_GT(pub.results.nSizeKB, 0) << "the movie is still made";
}

// The addresses of every GetUrl action anywhere in a parsed movie.
void CollectOpened(const QJsonValue& value, std::vector<QString>& urls) {
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            CollectOpened(item, urls);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object["op"].toString() == "GetUrl") {
            urls.push_back(object["url"].toString());
        }
        for (const QJsonValue& item : object) {
            CollectOpened(item, urls);
        }
    }
}

// An address that would run a script in the page, whatever its window, is left out of the movie
// with a publish error line naming the frame, for the hotspot's click and for the frame's own
// URL alike; web, mail and relative addresses stay as they were typed.
TEST_F(HotspotMovieTest, ScriptAddressesAreLeftOutAndOthersKept) {
    struct SCase {
        const char* url;
        const char* target;
        const char* scheme;  // refused as this scheme, or kept
    };
    const SCase cases[] = {
        {"javascript:fetch('/f2.lumo')", "", "javascript"},
        {"  JavaScript:alert(1)", "_blank", "javascript"},
        {"java\tscr\nipt:alert(1)", "_self", "javascript"},
        {"\x01javascript:alert(1)", "_top", "javascript"},
        {"VBScript:MsgBox(1)", "", "vbscript"},
        {"data:text/html,<script>alert(1)</script>", "_blank", "data"},
        {"http://example.org/a", "", nullptr},
        {"https://example.org/a?b=1#c", "_blank", nullptr},
        {"mailto:someone@example.org", "", nullptr},
        {"other page.htm", "_self", nullptr},
        {"javascript.htm", "", nullptr},
        {"data/notes.htm?x=javascript:1", "", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.url);
        Record([&](CFrameInfo& f) {
            f.m_nHotspotStyle = kHotspotMouse;
            f.m_rcHotspot = {20, 20, 60, 60};
            f.m_bHotspotUrl = 1;
            f.m_pszHotspotUrl = std::string(c.url);
            f.m_pszHotspotTarget = std::string(c.target);
            f.m_bFrameUrl = 1;
            f.m_pszFrameUrl = std::string(c.url);
            f.m_pszFrameTarget = std::string(c.target);
        });
        const SPublished pub = Publish(*m_pRec, m_Prompter, m_Dir.File("links"),
                                       [](CPublishSettings& s) { s.m_bCreateWebPage = false; });
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ExpectCleanParse(parsed);
        std::vector<QString> opened;
        CollectOpened(parsed.json["tags"], opened);
        if (c.scheme != nullptr) {
            const std::string tail =
                " of frame 2 opens a " + std::string(c.scheme) +
                ": address, which would run a script in the page; the movie leaves it out.";
            EXPECT_EQ(pub.results.strError, "The hotspot" + tail + "\nThe URL" + tail);
            EXPECT_TRUE(opened.empty()) << opened[0].toStdString();
            EXPECT_GT(pub.results.nSizeKB, 0) << "the movie is still made";
        } else {
            EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
            EXPECT_EQ(opened, std::vector<QString>(2, QString::fromUtf8(c.url)));
        }
    }
    EXPECT_TRUE(m_Prompter.Messages().empty());
}

}  // namespace
