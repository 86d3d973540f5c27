// "Background sound settings": the level a background sound fades to while a frame's own sound
// is heard, and whether it plays to the end of the demo.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QSlider;

class CBackgroundSoundDialog : public QDialog {
    Q_OBJECT
public:
    CBackgroundSoundDialog(QWidget* pParent, int32_t nLevel, bool bSyncEnd);

    int32_t Level() const;
    bool SyncToEnd() const;

private:
    QSlider* m_pLevel = nullptr;
    QCheckBox* m_pSyncEnd = nullptr;
};
