/*
 * Tests the slots that hand frame pictures to an outside editor. Start writes a picture as a BMP
 * into the folder, named from the project name and the slot number, and ties that slot to a frame.
 * Poll reads each slot file rewritten since then, passes the frame and picture to a callback and
 * returns how many it imported; each change comes in once, and a file that cannot yet be read is
 * tried again. Forget, Abandon and destroying the object stop imports or remove the files, and
 * after kSlotCount starts the next Start reuses slot 0.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <filesystem>
#include <thread>
#include <vector>

#include "editor/outside/ExternalEditSlots.h"
#include "project/model/FrameInfo.h"
#include "tests/support/TempDir.h"

namespace {

// A one-colour 8 by 6 picture; its first pixel tells which edit an import came from.
QImage Filled(QRgb color) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

struct SImported {
    CFrameInfo* pFrame;
    QRgb color;
};

class ExternalEditSlotsTest : public ::testing::Test {
protected:
    // What an outside editor does: write the file again, a little later than our own write.
    static void EditAsAnOutsideEditor(const QString& path, QRgb color) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Filled(color).save(path, "BMP"));
    }

    // Records the frame and the first pixel of each import and returns the count Poll gives back.
    int Poll() {
        return m_slots.Poll([this](CFrameInfo& frame, const QImage& picture) {
            m_imported.push_back({&frame, picture.pixel(0, 0)});
        });
    }

    CTempDir m_dir;
    // The project name has a space and a #, and it appears unchanged in the slot file names.
    CExternalEditSlots m_slots{QString::fromStdString(m_dir.Path().string()), "my demo #1"};
    std::vector<SImported> m_imported;
    CFrameInfo m_first, m_second;
};

TEST_F(ExternalEditSlotsTest, EachSlotsEditLandsOnItsOwnFrame) {
    const QString one = m_slots.Start(Filled(qRgb(1, 1, 1)), &m_first);
    const QString two = m_slots.Start(Filled(qRgb(2, 2, 2)), &m_second);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_NE(one, two);
    EXPECT_TRUE(one.endsWith("my demo #1-edit0.bmp")) << one.toStdString();
    EXPECT_EQ(Poll(), 0) << "nothing changed yet";

    // Slot two is edited first, yet the imports come back in slot order, first frame first.
    EditAsAnOutsideEditor(two, qRgb(200, 0, 0));
    EditAsAnOutsideEditor(one, qRgb(0, 200, 0));
    EXPECT_EQ(Poll(), 2);
    ASSERT_EQ(m_imported.size(), 2u);
    EXPECT_EQ(m_imported[0].pFrame, &m_first);
    EXPECT_EQ(m_imported[0].color, qRgb(0, 200, 0));
    EXPECT_EQ(m_imported[1].pFrame, &m_second);
    EXPECT_EQ(m_imported[1].color, qRgb(200, 0, 0));
    EXPECT_EQ(Poll(), 0) << "an imported change is not imported again";

    EditAsAnOutsideEditor(two, qRgb(0, 0, 200));
    EXPECT_EQ(Poll(), 1);
    EXPECT_EQ(m_imported.back().pFrame, &m_second);
}

TEST_F(ExternalEditSlotsTest, AHalfWrittenFileIsTriedAgainAndAGoneFrameGetsNothing) {
    const QString path = m_slots.Start(Filled(qRgb(1, 1, 1)), &m_first);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only four bytes of a BMP header: Poll imports nothing, but the slot stays watched and
        // the finished file comes in on the next poll.
        file.write("BM\x10\x00", 4);
    }
    EXPECT_EQ(Poll(), 0);
    EditAsAnOutsideEditor(path, qRgb(9, 9, 9));
    EXPECT_EQ(Poll(), 1) << "the finished file comes in at the next poll";

    // After Forget, the frame's slot brings nothing back even when its file changes again.
    m_slots.Forget(&m_first);
    EditAsAnOutsideEditor(path, qRgb(7, 7, 7));
    EXPECT_EQ(Poll(), 0);
    QFile::remove(path);
    EXPECT_EQ(Poll(), 0) << "a deleted slot file is no edit";
}

TEST_F(ExternalEditSlotsTest, SlotsAreReusedInTurnAndTheirFilesRemoved) {
    std::vector<QString> paths;
    for (int i = 0; i < CExternalEditSlots::kSlotCount; ++i) {
        paths.push_back(m_slots.Start(Filled(qRgb(i, i, i)), &m_first));
    }
    // CurrentSlot is the index of the slot the last Start used.
    EXPECT_EQ(m_slots.CurrentSlot(), CExternalEditSlots::kSlotCount - 1);
    // The 33rd edit takes slot 0 again, for another frame.
    EXPECT_EQ(m_slots.Start(Filled(qRgb(50, 50, 50)), &m_second), paths[0]);
    EXPECT_EQ(m_slots.CurrentSlot(), 0);
    // The reused slot now belongs to m_second, so an edit of that path lands on it.
    EditAsAnOutsideEditor(paths[0], qRgb(60, 60, 60));
    EXPECT_EQ(Poll(), 1);
    EXPECT_EQ(m_imported.back().pFrame, &m_second);
}

TEST_F(ExternalEditSlotsTest, AnAbandonedSlotLosesItsFileAndBringsNothingBack) {
    const QString kept = m_slots.Start(Filled(qRgb(1, 1, 1)), &m_first);
    const QString abandoned = m_slots.Start(Filled(qRgb(2, 2, 2)), &m_second);
    // Abandon removes the file of the latest Start only; the earlier slot still imports, while a
    // file written again at the abandoned path brings nothing back.
    m_slots.Abandon();
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EditAsAnOutsideEditor(abandoned, qRgb(3, 3, 3));
    EditAsAnOutsideEditor(kept, qRgb(4, 4, 4));
    EXPECT_EQ(Poll(), 1);
    EXPECT_EQ(m_imported.back().pFrame, &m_first);
}

TEST(ExternalEditSlots, AnUnwritableFolderLeavesTheSlotEmptyAndTheEndRemovesTheFiles) {
    CTempDir dir;
    CFrameInfo frame;
    QString written;
    {
        // The folder does not exist: Start returns an empty path and fills the error text, and
        // Poll never calls back.
        CExternalEditSlots missing("/nonexistent/folder", "p");
        QString error;
        EXPECT_TRUE(missing.Start(Filled(qRgb(1, 2, 3)), &frame, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(missing.Poll([](CFrameInfo&, const QImage&) { FAIL(); }), 0);

        CExternalEditSlots kept(QString::fromStdString(dir.Path().string()), "p");
        written = kept.Start(Filled(qRgb(1, 2, 3)), &frame);
        EXPECT_TRUE(QFileInfo::exists(written));
    }
    // Leaving the block destroyed kept, and its slot file went with it.
    EXPECT_FALSE(QFileInfo::exists(written));
}

}  // namespace
