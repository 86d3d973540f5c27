/*
 * Shows the profile options of one sound, filled from the given narration settings, and gives them
 * back through Options() for the caller to analyse with. Create accepts the dialog, Cancel rejects
 * it, and Defaults only resets the controls. Delete asks for confirmation, then removes the
 * cleaned copy at once without closing the dialog and switches the buttons to the no-profile
 * state.
 */
#include "app/SoundProfileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/Prompter.h"

CSoundProfileDialog::CSoundProfileDialog(QWidget* pParent, IPrompter& prompter,
                                         const SNarrationSettings& options,
                                         const std::string& sound, std::string cleaned,
                                         bool bProfile)
    : QDialog(pParent), m_prompter(prompter), m_options(options), m_cleaned(std::move(cleaned)) {
    setObjectName("soundProfile");
    setWindowTitle("Sound Profile");
    auto* pLayout = new QVBoxLayout(this);
    auto* pName =
        new QLabel("Profile:  " + QFileInfo(QString::fromStdString(sound)).fileName(), this);
    pName->setObjectName("profileName");
    pLayout->addWidget(pName);
    m_pRemoveNoise = new QCheckBox("Remove noise", this);
    m_pRemoveNoise->setObjectName("removeNoise");
    m_pNormalize = new QCheckBox("Normalize sound", this);
    m_pNormalize->setObjectName("normalize");
    m_pRange = new QSpinBox(this);
    m_pRange->setObjectName("dynamicRange");
    m_pRange->setRange(1, 100);
    m_pRange->setSuffix(" %");
    m_pLevel = new QComboBox(this);
    m_pLevel->setObjectName("detectionLevel");
    // Items 1 ... 8 sit at indexes 0 ... 7, and the index is what is stored as the detection
    // level, so level 0 shows as "1".
    for (int i = 1; i <= 8; ++i) {
        m_pLevel->addItem(QString::number(i));
    }
    auto* pForm = new QFormLayout;
    pForm->addRow(m_pRemoveNoise);
    pForm->addRow(m_pNormalize);
    pForm->addRow("Dynamic range:", m_pRange);
    pForm->addRow("Detection level:", m_pLevel);
    pLayout->addLayout(pForm);

    auto* pButtons = new QDialogButtonBox(Qt::Horizontal, this);
    // The box's accepted signal is not connected, so the direct connection below is what accepts.
    m_pCreate = pButtons->addButton("Create Profile", QDialogButtonBox::AcceptRole);
    m_pCreate->setObjectName("createProfile");
    m_pDelete = pButtons->addButton("Delete profile", QDialogButtonBox::DestructiveRole);
    m_pDelete->setObjectName("deleteProfile");
    QPushButton* pDefaults = pButtons->addButton("Defaults", QDialogButtonBox::ResetRole);
    pDefaults->setObjectName("defaults");
    pButtons->addButton(QDialogButtonBox::Cancel);
    connect(m_pCreate, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pDelete, &QPushButton::clicked, this, &CSoundProfileDialog::DeleteProfile);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pDefaults, &QPushButton::clicked, this, [this] {
        m_pRange->setValue(90);
        m_pRemoveNoise->setChecked(true);
        m_pNormalize->setChecked(true);
        // Index 3 shows as "4".
        m_pLevel->setCurrentIndex(3);
    });
    pLayout->addWidget(pButtons);

    m_pRemoveNoise->setChecked(options.bRemoveNoise);
    m_pNormalize->setChecked(options.bNormalize);
    m_pRange->setValue(options.nMaxVolumePct);
    // A stored level outside 0 ... 7 is clamped, so the list always has a current item; the spin
    // box itself keeps the range within 1 ... 100.
    m_pLevel->setCurrentIndex(std::clamp(options.nDetectionLevel, 0, 7));
    ShowProfile(bProfile);
}

void CSoundProfileDialog::ShowProfile(bool bProfile) {
    m_pCreate->setText(bProfile ? "Re-create Profile" : "Create Profile");
    m_pDelete->setEnabled(bProfile);
}

void CSoundProfileDialog::DeleteProfile() {
    const EMsgAnswer answer =
        m_prompter.Message({kDeleteProfileText, "Confirm deletion", EMsgIcon::Question,
                            EMsgButtons::YesNoCancel, EMsgAnswer::No});
    // Only an explicit Yes deletes; No, Cancel or closing the prompt keeps the file.
    if (answer != EMsgAnswer::Yes) {
        return;
    }
    std::error_code ec;
    // The error_code overload does not throw: a file that cannot be removed is ignored, and the
    // dialog still shows no profile.
    std::filesystem::remove(m_cleaned, ec);
    ShowProfile(false);
}

SNarrationSettings CSoundProfileDialog::Options() const {
    // Starts from the given settings, so fields this dialog has no control for pass through
    // unchanged.
    SNarrationSettings s = m_options;
    s.bRemoveNoise = m_pRemoveNoise->isChecked();
    s.bNormalize = m_pNormalize->isChecked();
    s.nMaxVolumePct = m_pRange->value();
    s.nDetectionLevel = m_pLevel->currentIndex();
    return s;
}
