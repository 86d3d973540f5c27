// The level display of the narration: a bar that, on a short timer, shows the level of the last
// recorded block; its colour turns from green through yellow to red, and full red above 250.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class CSoundLevelMeter : public QWidget {
    Q_OBJECT
public:
    // `level` gives the current level, 0 ... 255.
    CSoundLevelMeter(std::function<int()> level, QWidget* pParent = nullptr);

    int Level() const { return m_nLevel; }
    QSize sizeHint() const override { return {220, 18}; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::function<int()> m_level;
    QTimer m_timer;
    int m_nLevel = 0;
};
