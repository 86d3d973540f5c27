// The sound monitor: a small window of its own with the narration's level meter, shown while a
// screen recording records narration and "Display sound monitor when recording" is on, so that a
// silent microphone is seen before the recording is lost.
#pragma once

#include <QWidget>
#include <functional>

class CSoundLevelMeter;

class CSoundMonitor : public QWidget {
    Q_OBJECT
public:
    // `level` gives the current level, 0 ... 255.
    explicit CSoundMonitor(std::function<int()> level);

    int Level() const;

private:
    CSoundLevelMeter* m_pMeter;
};
