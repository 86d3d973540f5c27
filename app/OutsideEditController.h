// The frame picture's trips out of the editor and back: "&Edit" opens the shown frame's composed
// picture in the desktop's default image editor, "Edit &With..." in a program the user picks
// from those installed for pictures, and a poll every 500 ms brings each changed file back as the
// edited picture of the frame it was made from; "&Copy" and "&Paste" do the same through the
// clipboard. Every picture brought back is one step of the editor's history.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class CExternalEditSlots;
class CFrameInfo;
class IWindowHost;
class QMenuBar;
struct SImageProgram;

class COutsideEditController : public QObject {
    Q_OBJECT
public:
    explicit COutsideEditController(IWindowHost& window);
    // The slot files go with the editor.
    ~COutsideEditController() override;

    void BuildMenus(QMenuBar& menuBar);

    // The commands.
    void EditInDefaultEditor();
    void EditWith();
    void CopyPicture();
    void PastePicture();
    // Brings back every changed slot file; the number of pictures taken.
    int Poll();

    const CExternalEditSlots* Slots() const { return m_pSlots.get(); }

private:
    // The shown frame's composed picture within the recorded area, or a null image.
    QImage ComposedPicture() const;
    // Writes the shown frame's picture into the next slot and returns its path; empty after a
    // message when it cannot be written.
    QString WriteSlot();
    // The picture becomes `frame`'s edited picture, scaled to the recorded area.
    bool Import(CFrameInfo& frame, const QImage& picture);
    // Picks one of the installed programs; nothing when the user cancels.
    std::optional<SImageProgram> ChooseProgram(const std::vector<SImageProgram>& programs);

    IWindowHost& m_window;
    std::unique_ptr<CExternalEditSlots> m_pSlots;
    QTimer m_pollTimer;
};
