// Beside the frame number, what sets the shown frame apart in the movie: a deleted frame, which
// the movie leaves out, and the chapter heading a frame starts. Hidden on other frames.
#pragma once

#include <QLabel>

class CFrameInfo;

class CFrameMarks : public QLabel {
    Q_OBJECT
public:
    explicit CFrameMarks(QWidget* pParent);
    void Show(const CFrameInfo* pFrame);
};
