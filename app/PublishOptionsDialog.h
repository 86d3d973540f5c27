// "Create &Options...": every publish setting on its page (movie, playback and timing, quality
// and compression, control bar and scheme, sound, HTML page, executable, SCORM, advanced). The
// dialog edits a copy; the caller stores it where the settings live once it is accepted.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "project/model/SettingsBlock.h"
#include "publish/ProjectPublishSettings.h"
#include "publish/PublishSettings.h"

class CSchemePage;
class IPrompter;
class QListWidget;
class QStackedWidget;

// The values the dialog shows: the publisher's settings, the web page's display size choice and
// the movie's sound settings page.
struct SPublishOptions {
    CPublishSettings settings;
    SDisplayChoice display;
    SSoundPage sound;
};

class CPublishOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `schemeFile` holds the user's colour schemes; `projectName` names the default SCORM
    // resource identifier.
    CPublishOptionsDialog(SPublishOptions& options, IPrompter& prompter,
                          const std::string& schemeFile, const std::string& projectName,
                          QWidget* pParent);

    static const std::vector<const char*>& PageNames();
    void ShowPage(int page);
    CSchemePage* SchemePage() const { return m_pSchemePage; }

    void accept() override;

private:
    QWidget* MoviePage();
    QWidget* TimingPage();
    QWidget* QualityPage();
    QWidget* SoundPage();
    QWidget* WebPage();
    QWidget* ExecutablePage();
    QWidget* ScormPage();
    QWidget* AdvancedPage();

    SPublishOptions& m_options;
    SPublishOptions m_edit;
    IPrompter& m_prompter;
    std::string m_projectName;
    QListWidget* m_pPages = nullptr;
    QStackedWidget* m_pStack = nullptr;
    CSchemePage* m_pSchemePage = nullptr;
    // Each page's part of accept(): its widgets' values into m_edit.
    std::vector<std::function<void()>> m_store;
};
