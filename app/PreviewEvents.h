// What the editor's preview does, for the controllers that play or record sound along with it.
#pragma once

#include <QObject>

class CFrameInfo;

class CPreviewEvents : public QObject {
    Q_OBJECT

signals:
    // The preview has shown a frame; the first one of a preview right after it started.
    void FrameShown(const CFrameInfo& frame);
    void Stopped();
};
