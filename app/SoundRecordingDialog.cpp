/*
 * Edits a copy of the recorder's narration settings: the constructor fills the controls from it,
 * and Settings() merges the controls back over it for the caller to store. Changing the device
 * refills the input list, and changing either the device or the input stops a running test. The
 * Test toggle opens a recording of the chosen device whose callback writes each block's level into
 * a shared atomic, which the level meter polls. StopTest ends that recording and zeroes the level;
 * the destructor calls it too, so no test recording outlives the dialog.
 */
#include "app/SoundRecordingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

#include "app/SoundLevelMeter.h"

namespace {

constexpr int kDetectionLevels = 8;

}  // namespace

CSoundRecordingDialog::CSoundRecordingDialog(QWidget* pParent, CNarrationRecorder& recorder,
                                             ISoundDevices& devices)
    : QDialog(pParent), m_recorder(recorder), m_devices(devices), m_start(recorder.Settings()) {
    setObjectName("soundRecordingSettings");
    setWindowTitle("Sound recording settings...");
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);

    m_pDevice = new QComboBox(this);
    m_pDevice->setObjectName("device");
    for (const std::string& name : m_recorder.DeviceList()) {
        m_pDevice->addItem(QString::fromStdString(name));
    }
    // When the first item is kNoRecordingDevice, the device list and Test are disabled, and
    // Settings() stores device -1.
    const bool bDevices = m_pDevice->itemText(0) != kNoRecordingDevice;
    m_pDevice->setEnabled(bDevices);
    // A stored index below 0 or past the end selects the first or last device.
    m_pDevice->setCurrentIndex(std::clamp(m_start.nDevice, 0, m_pDevice->count() - 1));
    pForm->addRow("Device", m_pDevice);
    m_pInput = new QComboBox(this);
    m_pInput->setObjectName("input");
    pForm->addRow("Input", m_pInput);

    m_pFrequency = new QComboBox(this);
    m_pFrequency->setObjectName("frequency");
    for (const int hz : kRecordFrequencies) {
        m_pFrequency->addItem(QString("%1 Hz").arg(hz));
    }
    m_pFrequency->setCurrentIndex(FrequencyListIndex(m_start.nFrequency));
    pForm->addRow("Frequency", m_pFrequency);
    m_pChannels = new QComboBox(this);
    m_pChannels->setObjectName("channels");
    m_pChannels->addItems({"Mono", "Stereo"});
    // Any channel count other than 2 shows as Mono.
    m_pChannels->setCurrentIndex(m_start.nChannels == 2 ? 1 : 0);
    pForm->addRow("Channels", m_pChannels);

    m_pRemoveNoise = new QCheckBox("Remove noise", this);
    m_pRemoveNoise->setChecked(m_start.bRemoveNoise);
    m_pNormalize = new QCheckBox("Normalize sound", this);
    m_pNormalize->setChecked(m_start.bNormalize);
    pForm->addRow(m_pRemoveNoise);
    pForm->addRow(m_pNormalize);
    m_pMaxVolume = new QLineEdit(QString::number(m_start.nMaxVolumePct), this);
    m_pMaxVolume->setObjectName("maxVolume");
    // Clamped to 1 ... 100 when it loses the focus.
    connect(m_pMaxVolume, &QLineEdit::editingFinished, this, [this] {
        // Text that is not a number gives 0, which becomes 1; "250" becomes 100.
        m_pMaxVolume->setText(QString::number(std::clamp(m_pMaxVolume->text().toInt(), 1, 100)));
    });
    pForm->addRow("Max. volume", m_pMaxVolume);
    m_pDetection = new QComboBox(this);
    m_pDetection->setObjectName("detectionLevel");
    for (int i = 1; i <= kDetectionLevels; ++i) {
        m_pDetection->addItem(QString::number(i));
    }
    m_pDetection->setCurrentIndex(std::clamp(m_start.nDetectionLevel, 0, kDetectionLevels - 1));
    pForm->addRow("Detection level", m_pDetection);
    m_pMonitor = new QCheckBox("Display sound monitor when recording", this);
    m_pMonitor->setChecked(m_start.bShowMonitor);
    pForm->addRow(m_pMonitor);

    // The meter's lambda holds its own copy of the shared_ptr, so the meter and the test callback
    // share one atomic level without touching the dialog.
    m_pMeter = new CSoundLevelMeter([level = m_pTestLevel] { return level->load(); }, this);
    pLayout->addWidget(m_pMeter);
    auto* pButtons = new QHBoxLayout;
    auto* pTest = new QPushButton("Test", this);
    pTest->setObjectName("test");
    pTest->setCheckable(true);
    pTest->setEnabled(bDevices);
    auto* pMixer = new QPushButton("Settings...", this);
    pMixer->setObjectName("mixer");
    // Enabled only when the mixer program is found on the executable search path.
    pMixer->setEnabled(!QStandardPaths::findExecutable("pavucontrol").isEmpty());
    auto* pDefaults = new QPushButton("Defaults", this);
    pDefaults->setObjectName("defaults");
    pButtons->addWidget(pTest);
    pButtons->addWidget(pMixer);
    pButtons->addWidget(pDefaults);
    pLayout->addLayout(pButtons);
    auto* pBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pLayout->addWidget(pBox);

    // A test still running on the old device would measure the wrong source, so it is stopped
    // before the inputs are refilled.
    connect(m_pDevice, &QComboBox::currentIndexChanged, this, [this, pTest] {
        pTest->setChecked(false);
        StopTest();
        FillInputs();
    });
    connect(m_pInput, &QComboBox::currentIndexChanged, this, [pTest, this] {
        pTest->setChecked(false);
        StopTest();
    });
    connect(pTest, &QPushButton::toggled, this, [this](bool bOn) { bOn ? Test() : StopTest(); });
    connect(pMixer, &QPushButton::clicked, this, &CSoundRecordingDialog::OpenMixer);
    connect(pDefaults, &QPushButton::clicked, this, &CSoundRecordingDialog::Defaults);
    connect(pBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Inputs are filled after the connections; the stored input is applied only when its index
    // exists in the new list, otherwise ChooseInput's choice stays.
    FillInputs();
    if (m_start.nInput >= 0 && m_start.nInput < m_pInput->count()) {
        m_pInput->setCurrentIndex(m_start.nInput);
    }
}

CSoundRecordingDialog::~CSoundRecordingDialog() {
    StopTest();
}

void CSoundRecordingDialog::FillInputs() {
    // Blocked so that clearing and refilling the list does not fire currentIndexChanged and its
    // test stop.
    const QSignalBlocker block(m_pInput);
    m_pInput->clear();
    const auto inputs = m_devices.Inputs(m_recorder.DeviceId(m_pDevice->currentIndex()));
    for (const std::string& name : inputs) {
        m_pInput->addItem(QString::fromStdString(name));
    }
    m_pInput->setCurrentIndex(ChooseInput(inputs));
    // A device without inputs leaves the list empty and disabled, and Settings() then stores input
    // -1.
    m_pInput->setEnabled(!inputs.empty());
}

void CSoundRecordingDialog::Defaults() {
    const SNarrationSettings d;
    m_pMaxVolume->setText(QString::number(d.nMaxVolumePct));
    m_pRemoveNoise->setChecked(d.bRemoveNoise);
    m_pNormalize->setChecked(d.bNormalize);
    m_pMonitor->setChecked(d.bShowMonitor);
    m_pDetection->setCurrentIndex(d.nDetectionLevel);
    // Frequency index 1 and Mono; the device and input are left as they are.
    m_pFrequency->setCurrentIndex(1);
    m_pChannels->setCurrentIndex(0);
}

void CSoundRecordingDialog::Test() {
    // A running test is stopped first, so only one test recording exists.
    StopTest();
    const std::string device = m_recorder.DeviceId(m_pDevice->currentIndex());
    // An input is selected only when the list has a current one.
    if (m_pInput->currentIndex() >= 0) {
        m_devices.SelectInput(device, m_pInput->currentText().toStdString());
    }
    // The test uses a fixed format, independent of the frequency and channel choices; its blocks
    // are 16-bit, which PcmBlockLevel is told.
    const SPcmFormat format{11025, 1, 16};
    std::string why;
    m_pTest = m_devices.StartRecording(
        device, format, false,
        [level = m_pTestLevel](std::span<const uint8_t> b) {
            level->store(PcmBlockLevel(b, 16));
            return true;
        },
        why);
}

void CSoundRecordingDialog::StopTest() {
    if (m_pTest) {
        m_pTest->Stop();
        m_pTest.reset();
    }
    // The level is zeroed even without a test, so the meter drops to empty.
    m_pTestLevel->store(0);
}

void CSoundRecordingDialog::OpenMixer() {
    // The desktop's recording mixer, on its input devices' page.
    QProcess::startDetached("pavucontrol", {"--tab=4"});
}

SNarrationSettings CSoundRecordingDialog::Settings() const {
    SNarrationSettings s = m_start;
    // A disabled device list, meaning no device, is stored as -1.
    s.nDevice = m_pDevice->isEnabled() ? m_pDevice->currentIndex() : -1;
    s.nInput = m_pInput->currentIndex();
    s.bRemoveNoise = m_pRemoveNoise->isChecked();
    s.bNormalize = m_pNormalize->isChecked();
    s.nMaxVolumePct = std::clamp(m_pMaxVolume->text().toInt(), 1, 100);
    s.nDetectionLevel = m_pDetection->currentIndex();
    s.bShowMonitor = m_pMonitor->isChecked();
    // Frequency and channels are written only when they differ from the start; auto-detect then
    // goes off, and otherwise the start's values are kept.
    if (FormatChanged()) {
        s.bAutoDetect = false;
        // The combo was filled from kRecordFrequencies in order, so its index picks the same
        // entry; channel index 0 or 1 becomes 1 or 2.
        s.nFrequency = kRecordFrequencies[m_pFrequency->currentIndex()];
        s.nChannels = m_pChannels->currentIndex() + 1;
    }
    return s;
}

bool CSoundRecordingDialog::FormatChanged() const {
    // Compared against how the start values were shown rather than the stored numbers, so a start
    // channel count other than 2 counts as Mono.
    return m_pFrequency->currentIndex() != FrequencyListIndex(m_start.nFrequency) ||
           m_pChannels->currentIndex() != (m_start.nChannels == 2 ? 1 : 0);
}
