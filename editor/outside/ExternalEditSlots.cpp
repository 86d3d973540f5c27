/*
 * Tracks up to 32 picture files handed to an outside editor. Each slot is tied to a frame and to
 * its file's modification time and size from when it was written or last read back. Start fills
 * the next slot in turn, and Poll compares each bound slot's file with its stamp and passes
 * changed pictures to the caller. Forget unbinds a frame, and the destructor deletes the file of
 * each slot that recorded a length.
 */
#include "editor/outside/ExternalEditSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <utility>

namespace {

struct SFileStamp {
    bool bExists = false;
    int64_t nModified = 0;
    int64_t nLength = -1;
};

// A missing file gives bExists false and length -1.
SFileStamp Stamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    return {true, info.lastModified().toMSecsSinceEpoch(), info.size()};
}

}  // namespace

CExternalEditSlots::CExternalEditSlots(QString folder, QString projectName)
    : m_strFolder(std::move(folder)), m_strProjectName(std::move(projectName)) {
    if (m_strProjectName.isEmpty()) {
        m_strProjectName = QStringLiteral("Untitled");
    }
}

CExternalEditSlots::~CExternalEditSlots() {
    for (int i = 0; i < kSlotCount; ++i) {
        // Forget keeps the length, so files of forgotten slots are still removed here; a slot that
        // was never written or was abandoned has length -1.
        if (m_slots[size_t(i)].nLength >= 0) {
            QFile::remove(SlotPath(i));
        }
    }
}

QString CExternalEditSlots::SlotPath(int index) const {
    return QDir(m_strFolder)
        .filePath(m_strProjectName + QStringLiteral("-edit") + QString::number(index) +
                  QStringLiteral(".bmp"));
}

QString CExternalEditSlots::Start(const QImage& picture, CFrameInfo* frame, QString* error) {
    // m_nCurrent starts at -1, so the first Start uses slot 0; after slot 31 it wraps to 0 and
    // replaces the oldest edit.
    m_nCurrent = (m_nCurrent + 1) % kSlotCount;
    SSlot& slot = m_slots[size_t(m_nCurrent)];
    // The slot is emptied first, so a failed write leaves it bound to no frame.
    slot = SSlot{};
    const QString path = SlotPath(m_nCurrent);
    QFile::remove(path);
    if (picture.isNull() || !picture.save(path, "BMP")) {
        QFile::remove(path);
        if (error != nullptr) {
            *error = QStringLiteral("The picture could not be written to ") + path + u'.';
        }
        return {};
    }
    const SFileStamp stamp = Stamp(path);
    slot = {frame, stamp.nModified, stamp.nLength};
    return path;
}

void CExternalEditSlots::Abandon() {
    // Before any Start there is no current slot to abandon.
    if (m_nCurrent >= 0) {
        m_slots[size_t(m_nCurrent)] = SSlot{};
        QFile::remove(SlotPath(m_nCurrent));
    }
}

int CExternalEditSlots::Poll(
    const std::function<void(CFrameInfo& frame, const QImage& picture)>& import) {
    int imported = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        SSlot& slot = m_slots[size_t(i)];
        if (slot.pFrame == nullptr) {
            continue;
        }
        const QString path = SlotPath(i);
        const SFileStamp stamp = Stamp(path);
        // An unchanged time and size mean the editor has not saved since the last write or import.
        if (!stamp.bExists ||
            (stamp.nModified == slot.nModified && stamp.nLength == slot.nLength)) {
            continue;
        }
        QImageReader reader(path);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            continue;
        }
        import(*slot.pFrame, picture);
        // The stamp moves only after a successful import, so an unreadable file is tried again at
        // the next poll.
        slot.nModified = stamp.nModified;
        slot.nLength = stamp.nLength;
        ++imported;
    }
    return imported;
}

void CExternalEditSlots::Forget(const CFrameInfo* frame) {
    for (SSlot& slot : m_slots) {
        if (slot.pFrame == frame) {
            slot.pFrame = nullptr;
        }
    }
}
