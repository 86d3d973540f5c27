/*
 * A settings dialog that edits two values: the background fade level, shown on a horizontal
 * slider, and whether the sound is synchronised to the end of the demo, shown on a check box. The
 * caller passes the current values to the constructor and reads them back through Level and
 * SyncToEnd. Those two read the widgets' current state, so they report whatever the user left in
 * the dialog.
 */
#include "app/BackgroundSoundDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/SoundVolumeValues.h"

CBackgroundSoundDialog::CBackgroundSoundDialog(QWidget* pParent, int32_t nLevel, bool bSyncEnd)
    : QDialog(pParent) {
    setObjectName("backgroundSoundSettings");
    setWindowTitle("Background sound settings");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel("Fade Background Volume", this));
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(new QLabel("min", this));
    m_pLevel = new QSlider(Qt::Horizontal, this);
    m_pLevel->setObjectName("backgroundLevel");
    m_pLevel->setRange(0, kBackgroundSlider.nMax);
    m_pLevel->setTickInterval(kBackgroundSlider.nTick);
    m_pLevel->setTickPosition(QSlider::TicksBelow);
    // The stored level is converted to a slider position with VolumeSlider, and Level converts it
    // back with SliderVolume, so the slider never holds the level itself.
    m_pLevel->setValue(VolumeSlider(nLevel));
    pRow->addWidget(m_pLevel, 1);
    pRow->addWidget(new QLabel("max", this));
    pLayout->addLayout(pRow);
    m_pSyncEnd = new QCheckBox("Synchronize to end of demo", this);
    m_pSyncEnd->setObjectName("backgroundSyncEnd");
    m_pSyncEnd->setChecked(bSyncEnd);
    pLayout->addWidget(m_pSyncEnd);
    auto* pButtons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    QPushButton* pDefaults = pButtons->addButton("Defaults", QDialogButtonBox::ResetRole);
    pDefaults->setObjectName("defaults");
    // Defaults only moves the slider to position 32. The check box keeps its state and the dialog
    // stays open.
    connect(pDefaults, &QPushButton::clicked, this, [this] { m_pLevel->setValue(32); });
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

int32_t CBackgroundSoundDialog::Level() const {
    // The slider position is turned back into a level, the reverse of the conversion made in the
    // constructor.
    return SliderVolume(m_pLevel->value());
}

bool CBackgroundSoundDialog::SyncToEnd() const {
    return m_pSyncEnd->isChecked();
}
