// The shown frame's duration under the preview: how long the frame shows and the box in which
// the user gives it a duration in 1/100 s. A frame whose hotspot holds the movie says so in
// both instead of a time, since it shows until the hotspot is clicked.
#pragma once

#include <QObject>
#include <QString>

class CDemoProject;
class CFrameInfo;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QWidget;

class CFrameDurationControls : public QObject {
    Q_OBJECT
public:
    explicit CFrameDurationControls(QObject* pParent = nullptr) : QObject(pParent) {}

    // Puts the display and the box at the end of `row`.
    void Build(QHBoxLayout& row, QWidget* pParent);
    void Show(const CDemoProject& project, const CFrameInfo* pFrame);
    // What the display says: "Duration 1.50 s", or that the frame waits for a click.
    static QString DurationText(const CDemoProject& project, const CFrameInfo* pFrame);

signals:
    // The user typed or stepped to a duration.
    void DurationChosen(int nHundredths);

private:
    QLabel* m_pLabel = nullptr;
    QSpinBox* m_pEdit = nullptr;
    bool m_bUpdating = false;
};
