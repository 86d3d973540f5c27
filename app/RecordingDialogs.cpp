/*
 * Builds and runs the modal dialogs of a recording with Qt: the pause dialog that returns one of
 * four answers, an information box with a reminder check box, and the colour-depth warning that
 * returns Ignore or ChangeDisplaySettings. Each dialog lives on the stack and runs with exec(), so
 * the widgets parented to it are destroyed when the function returns. The in-out bool parameters
 * carry the check box's state both ways: in as its first state, out as the user left it.
 */
#include "app/RecordingDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

EStopAnswer AskStopAnswer(QWidget* pParent) {
    QDialog dialog(pParent);
    dialog.setObjectName("stopDialog");
    dialog.setWindowTitle(kStopDialogTitle);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pExplained = new QLabel(kStopDialogText, &dialog);
    pExplained->setObjectName("stopExplained");
    pExplained->setWordWrap(true);
    pLayout->addWidget(pExplained);
    auto* pRow = new QHBoxLayout;
    EStopAnswer answer = EStopAnswer::ContinueRecording;
    const std::pair<const char*, EStopAnswer> buttons[] = {
        {"Stop and Save", EStopAnswer::StopAndSave},
        {"Continue Recording", EStopAnswer::ContinueRecording},
        {"New Recording", EStopAnswer::NewRecording},
        {"Exit", EStopAnswer::Exit},
    };
    for (const auto& [text, value] : buttons) {
        auto* pButton = new QPushButton(text, &dialog);
        // A plain copy of the answer is made for the lambda to capture by value, so each button
        // keeps its own answer.
        const EStopAnswer chosen = value;
        // The dialog and the answer are captured by reference; they outlive every click because
        // exec() below blocks until the dialog has closed.
        QObject::connect(pButton, &QPushButton::clicked, &dialog, [&dialog, &answer, chosen] {
            answer = chosen;
            dialog.accept();
        });
        pRow->addWidget(pButton);
        // Making Stop and Save the default button means Enter picks it.
        if (value == EStopAnswer::StopAndSave) {
            pButton->setDefault(true);
        }
    }
    pLayout->addLayout(pRow);
    // Closing the dialog without a button goes on recording: nothing is lost that way.
    dialog.exec();
    return answer;
}

void ShowHintDialog(QWidget* pParent, const QString& caption, const QString& text,
                    bool& bShowAgain) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, pParent);
    auto* pCheck = new QCheckBox(kRemindAgain, &box);
    pCheck->setChecked(bShowAgain);
    box.setCheckBox(pCheck);
    box.exec();
    // The check box is read however the box was closed, Escape included, so the reminder setting
    // is kept even without clicking OK.
    bShowAgain = pCheck->isChecked();
}

ETrueColourChoice AskTrueColourNotice(QWidget* pParent, bool& bRemindAgain) {
    // The beep is given before the box shows, to draw attention to the notice.
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, "Quillo Configuration Notice",
                    "Quillo has detected that your desktop is NOT in True Color mode.\n\nBest "
                    "recording performance is achieved when in True Color (24 or 32 bit).",
                    QMessageBox::NoButton, pParent);
    QPushButton* pIgnore = box.addButton("Ignore", QMessageBox::AcceptRole);
    QPushButton* pChange = box.addButton("Change Display Settings", QMessageBox::ActionRole);
    box.setDefaultButton(pIgnore);
    auto* pCheck = new QCheckBox(kRemindAgain, &box);
    pCheck->setChecked(bRemindAgain);
    box.setCheckBox(pCheck);
    box.exec();
    bRemindAgain = pCheck->isChecked();
    // Any close other than the Change button, whether Ignore, Escape or the window's close button,
    // counts as Ignore.
    return box.clickedButton() == pChange ? ETrueColourChoice::ChangeDisplaySettings
                                          : ETrueColourChoice::Ignore;
}
