/*
 * Edits a published movie's control bar: which controls it shows, its style, where it sits, its
 * info picture and its colours, with a live preview. Load copies the settings into the widgets and
 * Store copies them back; the constructor calls Load, and nothing reaches the settings until Store
 * is called. Named colour schemes are kept in a file: choosing one copies its colours into the
 * colour buttons, and changing a button by hand clears the list's selection. The shared m_bFilling
 * flag holds back preview rebuilds and deselection while code sets widgets. The functions that
 * raise it save and restore its old value, so they can nest.
 */
#include "app/SchemePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "app/ColorButton.h"
#include "app/player/PlayerWidget.h"
#include "platform/Prompter.h"
#include "publish/PublishSettings.h"
#include "publish/controlbar/BarPreviewMovie.h"
#include "publish/controlbar/BarSizing.h"

namespace {

constexpr int kPreviewWidth = 420;

// Converts a standard string to a QString, used for scheme and colour names.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

CSchemePage::CSchemePage(CPublishSettings& settings, IPrompter& prompter, std::string schemeFile,
                         QWidget* pParent)
    : QWidget(pParent),
      m_settings(settings),
      m_prompter(prompter),
      m_schemeFile(std::move(schemeFile)) {
    m_schemes.Load(m_schemeFile);
    auto* pLayout = new QVBoxLayout(this);

    auto* pOptions = new QGroupBox("Options", this);
    auto* pGrid = new QGridLayout(pOptions);
    // Every check box built here rebuilds the preview when toggled.
    auto box = [&](const char* text, const char* name, int row, int column) {
        auto* pBox = new QCheckBox(text, pOptions);
        pBox->setObjectName(name);
        pGrid->addWidget(pBox, row, column);
        connect(pBox, &QCheckBox::toggled, this, &CSchemePage::UpdatePreview);
        return pBox;
    };
    m_pControls = box("Include controls", "includeControls", 0, 0);
    m_pInfo = box("Show Info", "showInfo", 0, 1);
    m_pTime = box("Time", "showTime", 0, 2);
    m_pVolume = box("Volume", "showVolume", 1, 0);
    m_pStopEnd = box("Stop/End", "stopEnd", 1, 1);
    m_pAtTop = box("Place controls at top", "controlsAtTop", 2, 0);
    m_pOverDemo = box("Controls Over Demo", "controlsOverDemo", 2, 1);
    pGrid->addWidget(new QLabel("Style:", pOptions), 3, 0);
    m_pStyle = new QComboBox(pOptions);
    m_pStyle->setObjectName("barStyle");
    // A style's combo index is its style number, from 0 to kBarStyleCount - 1, so Store saves
    // currentIndex() as the style.
    for (int32_t style = 0; style < kBarStyleCount; ++style) {
        m_pStyle->addItem(BarStyleName(style));
    }
    pGrid->addWidget(m_pStyle, 3, 1, 1, 2);
    connect(m_pStyle, &QComboBox::currentIndexChanged, this, &CSchemePage::UpdatePreview);
    // The picture the information button shows and hides.
    pGrid->addWidget(new QLabel("Info picture:", pOptions), 4, 0);
    m_pInfoPicture = new QLineEdit(pOptions);
    m_pInfoPicture->setObjectName("infoPicture");
    pGrid->addWidget(m_pInfoPicture, 4, 1);
    auto* pBrowse = new QPushButton("Browse...", pOptions);
    pGrid->addWidget(pBrowse, 4, 2);
    // The file dialog opens at the current path; cancelling returns an empty string and leaves the
    // field as it was.
    connect(pBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, "Info picture", m_pInfoPicture->text(),
                                         "Pictures (*.png *.jpg *.jpeg *.gif *.bmp)");
        if (!chosen.isEmpty()) {
            m_pInfoPicture->setText(chosen);
        }
    });
    pLayout->addWidget(pOptions);

    auto* pScheme = new QGroupBox("Scheme", this);
    auto* pRow = new QHBoxLayout(pScheme);
    m_pList = new QListWidget(pScheme);
    m_pList->setObjectName("schemeList");
    pRow->addWidget(m_pList, 1);
    connect(m_pList, &QListWidget::currentRowChanged, this, &CSchemePage::SchemeChosen);
    auto* pButtons = new QGridLayout;
    for (int i = 0; i < kControlColorCount; ++i) {
        auto* pButton = new CColorButton(Q(std::string(kControlColorNames[size_t(i)])), pScheme);
        pButton->setObjectName(Q("color" + std::string(kControlColorNames[size_t(i)])));
        pButton->SetCustomColors(SchemeCustomColors());
        // When the user changes a colour outside of filling, the colours no longer match the
        // chosen scheme, so its selection is cleared.
        connect(pButton, &CColorButton::ColorChanged, this, [this] {
            if (!m_bFilling) {
                m_pList->setCurrentRow(-1);
            }
            UpdatePreview();
        });
        // The buttons go two to a row: button 3, for example, lands at row 1, column 1.
        pButtons->addWidget(pButton, i / 2, i % 2);
        m_colorButtons[size_t(i)] = pButton;
    }
    auto* pAdd = new QPushButton("Add", pScheme);
    pAdd->setObjectName("addScheme");
    connect(pAdd, &QPushButton::clicked, this, &CSchemePage::AddScheme);
    m_pDelete = new QPushButton("Delete", pScheme);
    m_pDelete->setObjectName("deleteScheme");
    connect(m_pDelete, &QPushButton::clicked, this, &CSchemePage::DeleteScheme);
    auto* pDefaults = new QPushButton("Defaults", pScheme);
    pDefaults->setObjectName("schemeDefaults");
    connect(pDefaults, &QPushButton::clicked, this, &CSchemePage::Defaults);
    pButtons->addWidget(pAdd, 3, 0);
    pButtons->addWidget(m_pDelete, 3, 1);
    pButtons->addWidget(pDefaults, 4, 0, 1, 2);
    pButtons->setRowStretch(5, 1);
    pRow->addLayout(pButtons);
    pLayout->addWidget(pScheme, 1);

    auto* pPreviewArea = new QWidget(this);
    pPreviewArea->setMinimumSize(kPreviewWidth, 60);
    auto* pPreviewRow = new QHBoxLayout(pPreviewArea);
    m_pPreview = new CPlayerWidget(pPreviewArea);
    m_pPreview->setObjectName("barPreview");
    m_pPreview->setFocusPolicy(Qt::NoFocus);
    pPreviewRow->addWidget(m_pPreview, 0, Qt::AlignCenter);
    m_pNoPreview = new QLabel("No controls", pPreviewArea);
    m_pNoPreview->setAlignment(Qt::AlignCenter);
    pPreviewRow->addWidget(m_pNoPreview);
    pLayout->addWidget(pPreviewArea);
    // Load runs last because it and UpdatePreview touch every widget built above.
    Load();
}

// Filling stays raised while the widgets are set, so each toggle does not rebuild the preview; one
// rebuild follows at the end.
void CSchemePage::Load() {
    m_bFilling = true;
    m_pControls->setChecked(m_settings.m_bControlBar);
    m_pInfo->setChecked(m_settings.m_bShowInfo);
    m_pInfoPicture->setText(QString::fromStdString(m_settings.m_strInfoPicture));
    m_pTime->setChecked(m_settings.m_bShowTime);
    m_pVolume->setChecked(m_settings.m_bVolume);
    m_pStopEnd->setChecked(m_settings.m_bStopEnd);
    m_pAtTop->setChecked(m_settings.m_bControlsAtTop);
    m_pOverDemo->setChecked(m_settings.m_bControlsOverDemo);
    m_pStyle->setCurrentIndex(BarStyleOf(m_settings.m_nControlBarStyle));
    SetColors(m_settings.m_crControlBar);
    std::string current;
    // The first scheme whose colours equal the saved colours is selected; if none match, the list
    // is left with no selection.
    for (const CControlScheme& scheme : m_schemes.Schemes()) {
        if (scheme.m_cr == m_settings.m_crControlBar) {
            current = scheme.m_strName;
            break;
        }
    }
    FillSchemes(current);
    m_bFilling = false;
    UpdatePreview();
}

void CSchemePage::Store() {
    m_settings.m_bControlBar = m_pControls->isChecked();
    m_settings.m_bShowInfo = m_pInfo->isChecked();
    // Surrounding spaces are trimmed from the picture path before it is stored.
    m_settings.m_strInfoPicture = m_pInfoPicture->text().trimmed().toStdString();
    m_settings.m_bShowTime = m_pTime->isChecked();
    m_settings.m_bVolume = m_pVolume->isChecked();
    m_settings.m_bStopEnd = m_pStopEnd->isChecked();
    m_settings.m_bControlsAtTop = m_pAtTop->isChecked();
    m_settings.m_bControlsOverDemo = m_pOverDemo->isChecked();
    m_settings.m_nControlBarStyle = m_pStyle->currentIndex();
    m_settings.m_crControlBar = Colors();
}

// Rebuilds the list and selects the scheme named `select`. If several schemes share that name, the
// last one wins; if none has it, row -1 leaves nothing selected.
void CSchemePage::FillSchemes(const std::string& select) {
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pList->clear();
    int row = -1;
    for (const CControlScheme& scheme : m_schemes.Schemes()) {
        if (scheme.m_strName == select) {
            row = m_pList->count();
        }
        m_pList->addItem(Q(scheme.m_strName));
    }
    // Filling is still raised here, so selection changes made by clear() and setCurrentRow only
    // update the Delete button.
    m_pList->setCurrentRow(row);
    m_bFilling = filling;
    // With the caller's filling state restored, SchemeChosen applies the selected scheme's colours
    // only when the caller was not itself filling. During Load, the colours come from the settings
    // instead.
    SchemeChosen();
}

void CSchemePage::SchemeChosen() {
    const int row = m_pList->currentRow();
    const auto& schemes = m_schemes.Schemes();
    const bool chosen = row >= 0 && row < int(schemes.size());
    // Delete is enabled only for a chosen scheme that is not built in.
    m_pDelete->setEnabled(chosen && !schemes[size_t(row)].m_bBuiltIn);
    if (chosen && !m_bFilling) {
        SetColors(schemes[size_t(row)].m_cr);
        UpdatePreview();
    }
}

// The name dialog is non-modal and deletes itself on close; the scheme is added only when a name
// is accepted. The prompter-backed Add may refuse it.
void CSchemePage::AddScheme() {
    auto* pAsk = new QInputDialog(this);
    pAsk->setAttribute(Qt::WA_DeleteOnClose);
    pAsk->setWindowTitle("New control color scheme");
    pAsk->setLabelText("Enter a new scheme name:");
    connect(pAsk, &QInputDialog::textValueSelected, this, [this](const QString& name) {
        if (m_schemes.Add(m_prompter, name.toStdString(), Colors())) {
            SaveSchemes();
            // Whichever scheme is last after the addition gets selected.
            FillSchemes(m_schemes.Schemes().back().m_strName);
        }
    });
    pAsk->open();
}

void CSchemePage::DeleteScheme() {
    const int row = m_pList->currentRow();
    if (row < 0 || row >= int(m_schemes.Schemes().size())) {
        return;
    }
    const std::string name = m_schemes.Schemes()[size_t(row)].m_strName;
    if (m_schemes.Remove(m_prompter, name)) {
        SaveSchemes();
        // Passing an empty name normally leaves no row selected, and the colour buttons keep their
        // colours.
        FillSchemes({});
    }
}

void CSchemePage::SaveSchemes() {
    std::string why;
    if (!m_schemes.Save(m_schemeFile, &why)) {
        // The error reaches the user through the prompter, with the reason Save gave.
        m_prompter.Error("Unable to save the color schemes in " + m_schemeFile + ": " + why,
                         "Quillo Error");
    }
}

// Resets the shown switches and style. The top and over-demo placement and the info picture are
// left alone.
void CSchemePage::Defaults() {
    m_bFilling = true;
    m_pControls->setChecked(true);
    m_pInfo->setChecked(true);
    m_pTime->setChecked(true);
    m_pVolume->setChecked(true);
    m_pStopEnd->setChecked(false);
    m_pStyle->setCurrentIndex(kDefaultBarStyle);
    m_bFilling = false;
    // Filling is lowered first so that FillSchemes applies the default scheme's colours and
    // rebuilds the preview. If no listed scheme has that name, the colours stay and no preview is
    // rebuilt here.
    FillSchemes(DefaultScheme().m_strName);
}

// The colours are read in button order, which is the order of kControlColorNames.
TControlColors CSchemePage::Colors() const {
    TControlColors colors{};
    for (size_t i = 0; i < colors.size(); ++i) {
        colors[i] = m_colorButtons[i]->Ref();
    }
    return colors;
}

// Filling is raised so that colour changes made by code neither deselect the scheme nor rebuild
// the preview.
void CSchemePage::SetColors(const TControlColors& colors) {
    const bool filling = m_bFilling;
    m_bFilling = true;
    for (size_t i = 0; i < colors.size(); ++i) {
        m_colorButtons[i]->SetRef(colors[i]);
    }
    m_bFilling = filling;
}

void CSchemePage::UpdatePreview() {
    if (m_bFilling) {
        return;
    }
    // The top and over-demo placement and the info picture stay enabled whether or not the bar is
    // on.
    const bool bar = m_pControls->isChecked();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pInfo, m_pTime, m_pVolume, m_pStopEnd,
                                                            m_pStyle, m_pList}) {
        pWidget->setEnabled(bar);
    }
    for (CColorButton* pButton : m_colorButtons) {
        pButton->setEnabled(bar);
    }
    m_pPreview->setVisible(bar);
    m_pNoPreview->setVisible(!bar);
    if (!bar) {
        m_pPreview->Clear();
        return;
    }
    SBarPreview preview;
    preview.nWidth = kPreviewWidth;
    preview.style = BarStyleOf(m_pStyle->currentIndex());
    preview.colors = Colors();
    preview.switches = {.bInfo = m_pInfo->isChecked(),
                        .bTime = m_pTime->isChecked(),
                        .bVolume = m_pVolume->isChecked(),
                        .bStopEnd = m_pStopEnd->isChecked()};
    // The preview's background is taken from the page's button colour, so the bar sits on the
    // page's own shade.
    preview.nBackground = RefOfColor(palette().color(QPalette::Button));
    m_pPreview->setFixedSize(preview.nWidth, BarPreviewHeight(preview));
    // The movie goes through a file of its own, as a published movie does.
    QTemporaryFile file(QDir::temp().filePath("swftempqlXXXXXX.swf"));
    std::string why;
    if (!file.open() || !WriteBarPreviewMovie(preview, file.fileName().toStdString(), why)) {
        m_pPreview->Clear();
        m_pNoPreview->setText(
            QString("No preview: %1")
                .arg(why.empty() ? file.errorString() : QString::fromStdString(why)));
        m_pNoPreview->setVisible(true);
        return;
    }
    QFile written(file.fileName());
    std::vector<uint8_t> movie;
    // If reading back fails, an empty movie goes to Play, and Play's error is then shown.
    if (written.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = written.readAll();
        movie.assign(bytes.begin(), bytes.end());
    }
    // On failure the message label is shown next to the preview widget, which stays visible.
    if (!m_pPreview->Play(std::move(movie), "preview.swf", {}, why)) {
        m_pNoPreview->setText(QString("No preview: %1").arg(QString::fromStdString(why)));
        m_pNoPreview->setVisible(true);
    }
}

// Returns the player's current frame by reference, so the reference lasts only as long as the
// preview widget.
const QImage& CSchemePage::PreviewPicture() const {
    return m_pPreview->Frame();
}
