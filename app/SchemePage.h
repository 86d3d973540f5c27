// The publish options' control bar page: the bar's switches, its look, the colour scheme list
// with "Add" and "Delete", the six colour buttons and a preview that plays the bar as the movie
// will show it, rebuilt after every change. User schemes are kept in the settings folder's
// scheme file.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <string>

#include "settings/ControlScheme.h"

class CColorButton;
class CPlayerWidget;
class IPrompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
struct CPublishSettings;
class QLineEdit;

class CSchemePage : public QWidget {
    Q_OBJECT
public:
    // `schemeFile` is where the user's schemes are read from and saved to.
    CSchemePage(CPublishSettings& settings, IPrompter& prompter, std::string schemeFile,
                QWidget* pParent);

    // The page's choices go into the settings.
    void Store();
    // The preview's frame as last drawn; empty without a bar.
    const QImage& PreviewPicture() const;
    CPlayerWidget* PreviewPlayer() const { return m_pPreview; }

private:
    void FillSchemes(const std::string& select);
    void SchemeChosen();
    void AddScheme();
    void DeleteScheme();
    void Defaults();
    void Load();
    void UpdatePreview();
    TControlColors Colors() const;
    void SetColors(const TControlColors& colors);
    void SaveSchemes();

    CPublishSettings& m_settings;
    IPrompter& m_prompter;
    std::string m_schemeFile;
    CControlSchemeList m_schemes;
    QCheckBox* m_pControls = nullptr;
    QCheckBox* m_pInfo = nullptr;
    QCheckBox* m_pTime = nullptr;
    QCheckBox* m_pVolume = nullptr;
    QCheckBox* m_pStopEnd = nullptr;
    QCheckBox* m_pAtTop = nullptr;
    QCheckBox* m_pOverDemo = nullptr;
    QLineEdit* m_pInfoPicture = nullptr;
    QComboBox* m_pStyle = nullptr;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pDelete = nullptr;
    std::array<CColorButton*, kControlColorCount> m_colorButtons{};
    CPlayerWidget* m_pPreview = nullptr;
    QLabel* m_pNoPreview = nullptr;
    bool m_bFilling = false;
};
