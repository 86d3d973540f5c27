/*
 * Edits a publish's options on pages chosen from a list beside a stacked widget. Each page builder
 * reads its starting values from m_edit, a copy of the options, and pushes onto m_store a closure
 * that writes the page's widgets back into m_edit. On OK, accept checks the temporary folder, runs
 * every closure in order and only then copies m_edit into the caller's options, so a cancel leaves
 * those untouched. Enable rules, sound presets and SCORM identifier cleaning are wired by signals
 * inside each page. The constructor's page order must match PageNames, since list rows and stack
 * indexes pair by position.
 */
#include "app/PublishOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>
#include <filesystem>

#include "app/ColorButton.h"
#include "app/SchemePage.h"
#include "platform/Prompter.h"
#include "publish/SoundPreset.h"
#include "publish/package/PackageText.h"

namespace {

// Converts from std::string as UTF-8, as QString::fromStdString does.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// "Maximum number of colors" of the "Custom" picture quality; 0 is "True Color".
constexpr std::array<int32_t, 12> kColorCounts = {32,   64,   128,  256,   500,   1000,
                                                  2000, 4000, 8000, 16000, 32000, 0};

// The four choices of the stored sound page that a preset sets, as movie sound settings.
SMovieSoundSettings PageSound(const SSoundPage& page) {
    SMovieSoundSettings sound;
    // Quality indexes 0..3 become ADPCM bits 2..5; for example, index 2 (Normal) gives 4 bits. Any
    // non-zero channel or sample-size index counts as stereo or 16-bit.
    sound.nAdpcmBits = page.m_nQuality + 2;
    sound.nRateIndex = page.m_nFrequency;
    sound.bStereo = page.m_nChannels != 0;
    sound.b16Bit = page.m_nSampleBits != 0;
    return sound;
}

// Each of these helpers builds one widget parented to the form's widget, sets its object name,
// fills in its starting value and adds it to the form as a row.
QCheckBox* Check(QFormLayout& form, const char* text, const char* name, bool on) {
    auto* pBox = new QCheckBox(text, form.parentWidget());
    pBox->setObjectName(name);
    pBox->setChecked(on);
    form.addRow(pBox);
    return pBox;
}

QComboBox* Choice(QFormLayout& form, const char* label, const char* name,
                  std::initializer_list<const char*> items, int current) {
    auto* pCombo = new QComboBox(form.parentWidget());
    pCombo->setObjectName(name);
    for (const char* item : items) {
        pCombo->addItem(item);
    }
    // The stored index is clamped into the list, so an out-of-range value shows an end item
    // instead of none. For example, 7 on a three-item list shows item 2.
    pCombo->setCurrentIndex(std::clamp(current, 0, pCombo->count() - 1));
    form.addRow(label, pCombo);
    return pCombo;
}

QSpinBox* Number(QFormLayout& form, const char* label, const char* name, int low, int high,
                 int value) {
    auto* pSpin = new QSpinBox(form.parentWidget());
    pSpin->setObjectName(name);
    // QSpinBox clamps setValue into the range, so a stored value outside low..high is shown, and
    // later stored back, as the nearest bound.
    pSpin->setRange(low, high);
    pSpin->setValue(value);
    form.addRow(label, pSpin);
    return pSpin;
}

QDoubleSpinBox* Factor(QFormLayout& form, const char* label, const char* name, double value) {
    auto* pSpin = new QDoubleSpinBox(form.parentWidget());
    pSpin->setObjectName(name);
    // Factors run from 0.1 to 10 in steps of 0.1, shown with two decimals.
    pSpin->setRange(0.1, 10.0);
    pSpin->setSingleStep(0.1);
    pSpin->setDecimals(2);
    pSpin->setValue(value);
    form.addRow(label, pSpin);
    return pSpin;
}

QLineEdit* Text(QFormLayout& form, const char* label, const char* name, const std::string& value) {
    auto* pEdit = new QLineEdit(Q(value), form.parentWidget());
    pEdit->setObjectName(name);
    form.addRow(label, pEdit);
    return pEdit;
}

CColorButton* Colour(QFormLayout& form, const char* text, const char* name, uint32_t ref) {
    auto* pButton = new CColorButton(text, form.parentWidget());
    pButton->setObjectName(name);
    pButton->SetRef(ref);
    form.addRow(pButton);
    return pButton;
}

}  // namespace

// Names are in the order the constructor builds the pages. accept shows the last page, Advanced,
// when the temporary folder is wrong.
const std::vector<const char*>& CPublishOptionsDialog::PageNames() {
    static const std::vector<const char*> names = {"Movie",
                                                   "Playback and timing",
                                                   "Quality and compression",
                                                   "Control bar and scheme",
                                                   "Sound",
                                                   "HTML page",
                                                   "Executable",
                                                   "SCORM",
                                                   "Advanced"};
    return names;
}

CPublishOptionsDialog::CPublishOptionsDialog(SPublishOptions& options, IPrompter& prompter,
                                             const std::string& schemeFile,
                                             const std::string& projectName, QWidget* pParent)
    : QDialog(pParent),
      m_options(options),
      m_edit(options),
      m_prompter(prompter),
      m_projectName(projectName) {
    setObjectName("publishOptions");
    setWindowTitle("Flash Settings...");
    auto* pLayout = new QVBoxLayout(this);
    auto* pRow = new QHBoxLayout;
    m_pPages = new QListWidget(this);
    m_pPages->setObjectName("optionPages");
    m_pStack = new QStackedWidget(this);
    // The scheme page edits m_edit.settings itself. Its Store closure is pushed before the pages
    // below are built, so it runs first in accept.
    m_pSchemePage = new CSchemePage(m_edit.settings, prompter, schemeFile, m_pStack);
    m_store.push_back([this] { m_pSchemePage->Store(); });
    // The order here must match PageNames, since row i of the list shows stack page i.
    const std::vector<QWidget*> pages = {MoviePage(),      TimingPage(), QualityPage(),
                                         m_pSchemePage,    SoundPage(),  WebPage(),
                                         ExecutablePage(), ScormPage(),  AdvancedPage()};
    for (size_t i = 0; i < pages.size(); ++i) {
        m_pPages->addItem(PageNames()[i]);
        m_pStack->addWidget(pages[i]);
    }
    // The list is made just wide enough for its longest name plus a margin.
    m_pPages->setFixedWidth(m_pPages->sizeHintForColumn(0) + 24);
    connect(m_pPages, &QListWidget::currentRowChanged, m_pStack, &QStackedWidget::setCurrentIndex);
    pRow->addWidget(m_pPages);
    pRow->addWidget(m_pStack, 1);
    pLayout->addLayout(pRow, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    ShowPage(0);
}

void CPublishOptionsDialog::ShowPage(int page) {
    m_pPages->setCurrentRow(page);
}

void CPublishOptionsDialog::accept() {
    // The temporary folder must be one that can be entered, as when "config.txt" is read.
    const std::string folder = findChild<QLineEdit*>("tempFolder")->text().trimmed().toStdString();
    std::error_code ec;
    // An empty field passes. A text that is not a directory, or that cannot be checked, keeps the
    // dialog open on the Advanced page with nothing stored.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        m_prompter.Warning("The temporary files location " + folder + " is not a folder.",
                           "Quillo Warning");
        ShowPage(int(PageNames().size()) - 1);
        return;
    }
    // Every closure writes into m_edit, and only then is the whole edit copied to the caller's
    // options. A refusal above therefore leaves both untouched.
    for (const auto& store : m_store) {
        store();
    }
    m_options = m_edit;
    QDialog::accept();
}

QWidget* CPublishOptionsDialog::MoviePage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    auto* pRate = Number(*pForm, "Frame Rate:", "frameRate", 1, 120, s.m_nFrameRate);
    auto* pFadeIn = Check(*pForm, "Fade-in movie at start", "fadeIn", s.m_bFadeInStart);
    auto* pZoomIn = Check(*pForm, "Zoom-in movie at start", "zoomIn", s.m_bZoomInStart);
    auto* pFadeOut = Check(*pForm, "Fade-out movie at end", "fadeOut", s.m_bFadeOutEnd);
    auto* pZoomOut = Check(*pForm, "Zoom-out movie at end", "zoomOut", s.m_bZoomOutEnd);
    auto* pLoop = Check(*pForm, "Loop movie", "loopMovie", s.m_bLoopMovie);
    auto* pPlay = Check(*pForm, "Add play button at start", "playButton", s.m_bPlayButtonAtStart);
    auto* pChapters = Check(*pForm, "Add chapter index", "chapterIndex", s.m_bChapterIndex);
    auto* pFadeText = Check(*pForm, "Fade in annotated text", "fadeInText", s.m_bFadeInText);
    auto* pBackground = Colour(*pForm, "Background / Border", "backgroundColor", s.m_crBackground);
    SCursorLookSettings& cursor = s.m_cursor;
    auto* pMouse = Check(*pForm, "Display mouse", "displayMouse", cursor.bDisplay);
    auto* pHighlight = Check(*pForm, "Highlight mouse", "highlightMouse", cursor.bHighlight);
    auto* pShadow = Check(*pForm, "Add mouse shadow", "mouseShadow", cursor.bShadow);
    auto* pHidden = Check(*pForm, "Show hidden activity", "hiddenActivity", cursor.bHiddenActivity);
    pForm->addRow(new QLabel("Animated mouse click", pPage));
    auto* pRing = Check(*pForm, "Enable", "animatedClick", s.m_bClickRing);
    auto* pClickColour = Colour(*pForm, "Color", "clickColor", cursor.crColor);
    auto* pClickSize =
        Number(*pForm, "Click size", "clickSize", 1, 100, std::clamp(s.m_nClickSize, 1, 100));
    // The closures capture the widget pointers by value and the settings by reference. They run
    // only from accept, while the dialog and its widgets still exist.
    m_store.push_back([=, &s] {
        s.m_cursor.bDisplay = pMouse->isChecked();
        s.m_cursor.bHighlight = pHighlight->isChecked();
        s.m_cursor.bShadow = pShadow->isChecked();
        s.m_cursor.bHiddenActivity = pHidden->isChecked();
        s.m_cursor.crColor = pClickColour->Ref();
        s.m_bClickRing = pRing->isChecked();
        s.m_nClickSize = pClickSize->value();
    });
    m_store.push_back([=, &s] {
        s.m_nFrameRate = pRate->value();
        s.m_bFadeInStart = pFadeIn->isChecked();
        s.m_bZoomInStart = pZoomIn->isChecked();
        s.m_bFadeOutEnd = pFadeOut->isChecked();
        s.m_bZoomOutEnd = pZoomOut->isChecked();
        s.m_bLoopMovie = pLoop->isChecked();
        s.m_bPlayButtonAtStart = pPlay->isChecked();
        s.m_bChapterIndex = pChapters->isChecked();
        s.m_bFadeInText = pFadeText->isChecked();
        s.m_crBackground = pBackground->Ref();
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::TimingPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    auto* pSpeed = Factor(*pForm, "Playback Speed:", "playbackSpeed", s.m_fPlaybackSpeed);
    auto* pDelay = Factor(*pForm, "SWF Delay Scale:", "swfDelayScale", s.m_fSwfDelayScale);
    auto* pSpeak = Check(*pForm, "Speak annotated text", "speakText", s.m_bSpeakText);
    auto* pZoomBefore = Check(*pForm, "Zoom Before Frame", "zoomBeforeFrame", s.m_bZoomBeforeFrame);
    auto* pPanRate = Number(*pForm, "Zoom/Pan Rate:", "zoomPanRate", 1, 10000, s.m_nZoomPanRate);
    auto* pContinue = Check(*pForm, "Continue Playing", "continuePlaying", s.m_bContinuePlaying);
    m_store.push_back([=, &s] {
        // Spin box values are doubles and are narrowed to float for storage.
        s.m_fPlaybackSpeed = float(pSpeed->value());
        s.m_fSwfDelayScale = float(pDelay->value());
        s.m_bSpeakText = pSpeak->isChecked();
        s.m_bZoomBeforeFrame = pZoomBefore->isChecked();
        s.m_nZoomPanRate = pPanRate->value();
        s.m_bContinuePlaying = pContinue->isChecked();
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::QualityPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    std::array<QRadioButton*, 3> quality = {new QRadioButton("Small file size", pPage),
                                            new QRadioButton("Appearance", pPage),
                                            new QRadioButton("Custom", pPage)};
    const char* names[] = {"qualitySmall", "qualityAppearance", "qualityCustom"};
    for (size_t i = 0; i < quality.size(); ++i) {
        quality[i]->setObjectName(names[i]);
        // The stored quality is clamped to 0..2, so exactly one button starts checked. The three
        // share pPage as parent, so as auto-exclusive radio buttons they form one group.
        quality[i]->setChecked(int(i) == std::clamp(s.m_nPictureQuality, 0, 2));
        pForm->addRow(quality[i]);
    }
    auto* pColors = new QComboBox(pPage);
    pColors->setObjectName("maxColors");
    // The combo defaults to the last entry, True Color, when the stored count matches no entry of
    // kColorCounts. For example, a stored 300 shows True Color and is stored back as 0 on accept.
    int current = int(kColorCounts.size()) - 1;
    for (size_t i = 0; i < kColorCounts.size(); ++i) {
        pColors->addItem(kColorCounts[i] == 0 ? QString("True Color")
                                              : QString::number(kColorCounts[i]));
        if (kColorCounts[i] == s.m_nMaxColors) {
            current = int(i);
        }
    }
    pColors->setCurrentIndex(current);
    pForm->addRow("Maximum number of colors", pColors);
    auto* pJpeg = Number(*pForm, "JPEG Picture Quality", "jpegQuality", 1, 100, s.m_nJpegQuality);
    // Colors and JPEG quality apply only to Custom. The rule runs once now and again on each
    // toggle of the Custom button.
    auto custom = [=] {
        pColors->setEnabled(quality[2]->isChecked());
        pJpeg->setEnabled(quality[2]->isChecked());
    };
    connect(quality[2], &QRadioButton::toggled, pPage, custom);
    custom();
    auto* pAdvanced = Check(*pForm, "Use advanced Flash compression", "advancedCompression",
                            s.m_bAdvancedCompression);
    // Every published movie is a compressed version-6 file.
    auto* pFlash6 = Check(*pForm, "Use Adobe Flash 6.0 compression", "flash6Compression", true);
    pFlash6->setEnabled(false);
    // The unsigned filter value is capped at 100000 before the conversion to int, so it fits the
    // spin box range.
    auto* pNoise = Number(*pForm, "Noise Filter:", "noiseFilter", 0, 100000,
                          int(std::min<uint32_t>(s.m_nNoiseFilter, 100000)));
    m_store.push_back([=, &s] {
        // The index of the checked button becomes the quality: 0 for small file size up to 2 for
        // Custom.
        for (size_t i = 0; i < quality.size(); ++i) {
            if (quality[i]->isChecked()) {
                s.m_nPictureQuality = int32_t(i);
            }
        }
        // The combo index maps back through kColorCounts, so True Color stores 0.
        s.m_nMaxColors = kColorCounts[size_t(pColors->currentIndex())];
        s.m_nJpegQuality = pJpeg->value();
        s.m_bAdvancedCompression = pAdvanced->isChecked();
        s.m_nNoiseFilter = uint32_t(pNoise->value());
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::SoundPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    SSoundPage& sound = m_edit.sound;
    auto* pType = Choice(*pForm, "Compression type:", "compressionType",
                         {"Do not add sound", "ADPCM", "MP3"}, sound.m_nCompression);
    // The preset shown first is the one the four stored choices match, as found by SoundPresetOf,
    // or Custom.
    auto* pPreset = Choice(*pForm, "Compression preset:", "compressionPreset",
                           {"High compression", "Medium compression", "Normal", "Medium quality",
                            "High quality", "Custom"},
                           SoundPresetOf(PageSound(sound)));
    auto* pQuality = Choice(*pForm, "Quality:", "soundQuality",
                            {"Low (2 bit)", "Medium (3 bit)", "Normal (4 bit)", "High (5 bit)"},
                            sound.m_nQuality);
    auto* pChannels =
        Choice(*pForm, "Channels:", "soundChannels", {"Mono", "Stereo"}, sound.m_nChannels);
    auto* pFrequency = Choice(*pForm, "Sample frequency:", "sampleFrequency",
                              {"5.5 kHz", "11 kHz", "22 kHz", "44 kHz"}, sound.m_nFrequency);
    auto* pBits =
        Choice(*pForm, "Sample size:", "sampleSize", {"8 bit", "16 bit"}, sound.m_nSampleBits);
    auto* pVolume = new QSlider(Qt::Horizontal, pPage);
    pVolume->setObjectName("soundVolume");
    pVolume->setRange(0, 30);
    // Volume runs from 0 to 30, and the stored value is clamped to that range.
    pVolume->setValue(std::clamp(sound.m_nVolume, 0, 30));
    pForm->addRow("Volume", pVolume);
    auto* pClick = Check(*pForm, "Add mouse click sound", "clickSound", s.m_bClickSound);
    auto* pKey = Check(*pForm, "Add keyboard sound", "keySound", s.m_bKeySound);
    // A preset fills in the four choices; a choice changed by hand shows the preset it matches,
    // or "Custom".
    connect(pPreset, &QComboBox::currentIndexChanged, pPage, [=](int index) {
        // Indexes below kSoundPresetCustom are presets. Choosing Custom leaves the four choices as
        // they are.
        if (index >= 0 && index < kSoundPresetCustom) {
            SMovieSoundSettings chosen;
            ApplySoundPreset(kSoundPresets[size_t(index)], chosen);
            // The four choices' signals are blocked so that filling them in does not run
            // matchPreset, which would reset the preset combo while it is changing.
            const QSignalBlocker blockQuality(pQuality), blockChannels(pChannels),
                blockFrequency(pFrequency), blockBits(pBits);
            // The inverse of PageSound: ADPCM bits 2..5 map back to quality indexes 0..3.
            pQuality->setCurrentIndex(chosen.nAdpcmBits - 2);
            pChannels->setCurrentIndex(chosen.bStereo ? 1 : 0);
            pFrequency->setCurrentIndex(chosen.nRateIndex);
            pBits->setCurrentIndex(chosen.b16Bit ? 1 : 0);
        }
    });
    // Rebuilds a sound page from what the four combos show and selects the preset it matches. The
    // preset combo's own signal is blocked, so selecting it does not overwrite the choices.
    auto matchPreset = [=] {
        SSoundPage shown;
        shown.m_nQuality = pQuality->currentIndex();
        shown.m_nChannels = pChannels->currentIndex();
        shown.m_nFrequency = pFrequency->currentIndex();
        shown.m_nSampleBits = pBits->currentIndex();
        const QSignalBlocker blockPreset(pPreset);
        pPreset->setCurrentIndex(SoundPresetOf(PageSound(shown)));
    };
    for (QComboBox* pChoice : {pQuality, pChannels, pFrequency, pBits}) {
        connect(pChoice, &QComboBox::currentIndexChanged, pPage, matchPreset);
    }
    auto enable = [=] {
        // With "Do not add sound" (index 0), none of the sound choices apply. The click and key
        // sound boxes stay enabled either way.
        const bool on = pType->currentIndex() != 0;
        for (QWidget* pWidget : std::initializer_list<QWidget*>{pPreset, pQuality, pChannels,
                                                                pFrequency, pBits, pVolume}) {
            pWidget->setEnabled(on);
        }
    };
    connect(pType, &QComboBox::currentIndexChanged, pPage, enable);
    enable();
    // The sound page is stored in m_edit.sound, and its compression and volume are also copied
    // into the movie settings.
    m_store.push_back([=, &s, &sound] {
        sound.m_nCompression = pType->currentIndex();
        sound.m_nQuality = pQuality->currentIndex();
        sound.m_nChannels = pChannels->currentIndex();
        sound.m_nFrequency = pFrequency->currentIndex();
        sound.m_nSampleBits = pBits->currentIndex();
        sound.m_nVolume = pVolume->value();
        s.m_nSoundEncoding = sound.m_nCompression;
        s.m_nSoundVolume = sound.m_nVolume;
        s.m_bClickSound = pClick->isChecked();
        s.m_bKeySound = pKey->isChecked();
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::WebPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    SDisplayChoice& display = m_edit.display;
    auto* pCreate = Check(*pForm, "Create web page", "createWebPage", s.m_bCreateWebPage);
    auto* pSize = Choice(*pForm, "Display size:", "displaySize",
                         {"Full size        (100%)", "3/4 size        (75%)",
                          "Half size       (50%)", "Preview Size", "Custom"},
                         display.choice);
    // A stored width or height of 0 or less is shown as 640 by 480.
    auto* pWidth = Number(*pForm, "Horizontal:", "displayWidth", 16, 8192,
                          display.nWidth > 0 ? display.nWidth : 640);
    auto* pHeight = Number(*pForm, "Vertical:", "displayHeight", 16, 8192,
                           display.nHeight > 0 ? display.nHeight : 480);
    auto* pAspect = Check(*pForm, "Lock aspect ratio", "lockAspect", s.m_bKeepAspect);
    auto* pTemplate = Choice(*pForm, "Web page template", "webPageTemplate",
                             {"Movie centred on the page"}, s.m_nWebPageTemplate);
    auto* pPageColor = Colour(*pForm, "Web Page Color", "webPageColor", s.m_crWebPage);
    auto* pBorder = Number(*pForm, "Border width:", "borderWidth", 0, 100, s.m_nBorderWidth);
    // Without a web page, nothing on this page but the checkbox applies. Width and height apply
    // only when the size choice is Custom.
    auto enable = [=] {
        const bool page = pCreate->isChecked();
        for (QWidget* pWidget :
             std::initializer_list<QWidget*>{pSize, pAspect, pTemplate, pPageColor, pBorder}) {
            pWidget->setEnabled(page);
        }
        const bool custom = page && pSize->currentIndex() == kDisplayCustom;
        pWidth->setEnabled(custom);
        pHeight->setEnabled(custom);
    };
    connect(pSize, &QComboBox::currentIndexChanged, pPage, enable);
    connect(pCreate, &QCheckBox::toggled, pPage, enable);
    enable();
    m_store.push_back([=, &s, &display] {
        s.m_bCreateWebPage = pCreate->isChecked();
        // Width and height are stored whatever the size choice, including when their fields were
        // disabled.
        display.choice = EDisplaySize(pSize->currentIndex());
        display.nWidth = pWidth->value();
        display.nHeight = pHeight->value();
        s.m_bKeepAspect = pAspect->isChecked();
        s.m_nWebPageTemplate = pTemplate->currentIndex();
        s.m_crWebPage = pPageColor->Ref();
        s.m_nBorderWidth = pBorder->value();
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::ExecutablePage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    auto* pCreate = Check(*pForm, "Create executable", "createExe", s.m_bCreateExe);
    auto* pPlayer = Choice(*pForm, "Play using: ", "playUsing",
                           {"Web browser", "Quillo Flash player"}, s.m_nPlayUsing);
    auto* pFull = Check(*pForm, "Full screen presentation", "fullScreen", s.m_bFullScreen);
    auto* pRight = Check(*pForm, "Allow right mouse click on hotspots", "rightClickHotspots",
                         s.m_bRightClickHotspots);
    auto* pFromUrl = Check(*pForm, "Play from URL:", "playFromUrl", s.m_bPlayFromUrl);
    // The URL field has an empty label; the "Play from URL:" checkbox just above it names it.
    auto* pUrl = Text(*pForm, "", "playUrl", s.m_strPlayUrl);
    auto* pAbout = Text(*pForm, "About menu text:", "aboutText", s.m_strAboutText);
    // The field itself limits the about text to 128 characters.
    pAbout->setMaxLength(128);
    auto enable = [=] {
        const bool exe = pCreate->isChecked();
        for (QWidget* pWidget :
             std::initializer_list<QWidget*>{pPlayer, pFull, pRight, pFromUrl, pAbout}) {
            pWidget->setEnabled(exe);
        }
        // The URL is editable only when an executable is made and playing from a URL is checked.
        pUrl->setEnabled(exe && pFromUrl->isChecked());
    };
    connect(pCreate, &QCheckBox::toggled, pPage, enable);
    connect(pFromUrl, &QCheckBox::toggled, pPage, enable);
    enable();
    m_store.push_back([=, &s] {
        s.m_bCreateExe = pCreate->isChecked();
        s.m_nPlayUsing = pPlayer->currentIndex();
        s.m_bFullScreen = pFull->isChecked();
        s.m_bRightClickHotspots = pRight->isChecked();
        s.m_bPlayFromUrl = pFromUrl->isChecked();
        // The URL is trimmed, while the about text is stored exactly as typed.
        s.m_strPlayUrl = pUrl->text().trimmed().toStdString();
        s.m_strAboutText = pAbout->text().toStdString();
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::ScormPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    auto* pScorm = Check(*pForm, "Create SCORM 1.2 resource package", "createScorm", s.m_bScorm);
    auto* pZip = Check(*pForm, "Create PIF / ZIP file", "createScormZip", s.m_bScormZip);
    // An empty stored identifier shows a default derived from the project name, and an empty
    // stored version shows 1.0.
    const std::string identifier = s.m_strScormIdentifier.empty()
                                       ? DefaultResourceIdentifier(m_projectName)
                                       : s.m_strScormIdentifier;
    auto* pIdentifier = Text(*pForm, "Resource Identifier", "scormIdentifier", identifier);
    auto* pVersion = Text(*pForm, "Version", "scormVersion",
                          s.m_strScormVersion.empty() ? "1.0" : s.m_strScormVersion);
    // The identifier is cleaned as it is set, so that what the field shows is what is stored.
    connect(pIdentifier, &QLineEdit::editingFinished, pIdentifier, [pIdentifier] {
        const QString clean = Q(CleanResourceIdentifier(pIdentifier->text().toStdString()));
        if (clean != pIdentifier->text()) {
            pIdentifier->setText(clean);
        }
    });
    auto enable = [=] {
        for (QWidget* pWidget : std::initializer_list<QWidget*>{pZip, pIdentifier, pVersion}) {
            // The zip, identifier and version apply only while the SCORM package is checked.
            pWidget->setEnabled(pScorm->isChecked());
        }
    };
    connect(pScorm, &QCheckBox::toggled, pPage, enable);
    enable();
    // An empty stored text stands for the default the field shows; left as shown, it stays
    // empty, so that the package follows the project's name and nothing counts as changed.
    auto keep = [](const std::string& shown, const std::string& stored, std::string text) {
        return stored.empty() && text == shown ? std::string() : text;
    };
    // The shown version and both stored texts are captured when the page is built, so keep
    // compares against what the fields first showed, not later edits. For example, with no stored
    // version the field shows 1.0: left at 1.0 it stores an empty text, and changed to 1.1 it
    // stores 1.1.
    m_store.push_back([=, &s, shownVersion = pVersion->text().toStdString(),
                       storedIdentifier = s.m_strScormIdentifier,
                       storedVersion = s.m_strScormVersion] {
        s.m_bScorm = pScorm->isChecked();
        s.m_bScormZip = pZip->isChecked();
        // The identifier is cleaned again on store, so the stored text is cleaned whether or not
        // editingFinished ran after the last edit.
        s.m_strScormIdentifier = keep(identifier, storedIdentifier,
                                      CleanResourceIdentifier(pIdentifier->text().toStdString()));
        s.m_strScormVersion =
            keep(shownVersion, storedVersion, pVersion->text().trimmed().toStdString());
    });
    return pPage;
}

QWidget* CPublishOptionsDialog::AdvancedPage() {
    auto* pPage = new QWidget(m_pStack);
    auto* pForm = new QFormLayout(pPage);
    CPublishSettings& s = m_edit.settings;
    auto* pFolder = new QLineEdit(Q(s.m_strTempFolder), pPage);
    pFolder->setObjectName("tempFolder");
    auto* pBrowse = new QPushButton("Browse...", pPage);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pFolder, 1);
    pRow->addWidget(pBrowse);
    pForm->addRow("Temporary files location:", pRow);
    // A chosen directory gets a trailing slash. Cancelling the chooser returns an empty string and
    // leaves the field as it was.
    connect(pBrowse, &QPushButton::clicked, pPage, [pPage, pFolder] {
        const QString chosen =
            QFileDialog::getExistingDirectory(pPage, "Temporary files location:", pFolder->text());
        if (!chosen.isEmpty()) {
            pFolder->setText(chosen + "/");
        }
    });
    auto* pSecure = Check(*pForm, "Hold the movie while a hotspot's movie loads", "secureLoad",
                          s.m_bSecureLoad);
    m_store.push_back([=, &s] {
        // Trimmed as in accept, so the stored folder is the same text that accept checked.
        s.m_strTempFolder = pFolder->text().trimmed().toStdString();
        s.m_bSecureLoad = pSecure->isChecked();
    });
    return pPage;
}
