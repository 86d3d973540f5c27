// The frame scroll bar: one step per frame, with the frames marked deleted drawn as red marks
// along its groove so that the user sees where they are. A right click asks for the menu of
// recently edited frames; a click on an arrow with Ctrl held asks for the next or previous
// edited frame instead of the next or previous frame.
#pragma once

#include <QScrollBar>
#include <vector>

class CFrameScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CFrameScrollBar(QWidget* pParent = nullptr);

    // The 0-based indexes of the deleted frames and the number of frames.
    void SetDeletedFrames(std::vector<uint32_t> deleted, uint32_t nFrames);
    const std::vector<uint32_t>& DeletedFrames() const { return m_deleted; }

signals:
    void MenuRequested(const QPoint& globalPos);
    // +1 for the right arrow, -1 for the left one.
    void EditStepRequested(int nDirection);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    std::vector<uint32_t> m_deleted;
    uint32_t m_nFrames = 0;
};
