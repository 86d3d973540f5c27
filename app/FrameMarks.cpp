/*
 * Shows the shown frame's marks as coloured rich-text badges, deleted first and then its chapter,
 * separated by a non-breaking space. The label hides itself when neither mark applies, and also
 * for a null frame.
 */
#include "app/FrameMarks.h"

#include "project/model/FrameInfo.h"

namespace {

// The text is HTML-escaped, so a chapter name containing < or & shows as typed. The colour is
// inserted as given.
QString Badge(const QString& text, const char* background) {
    return QString(
               "<span style=\"background:%1; color:white; font-weight:bold\">&nbsp;%2&nbsp;"
               "</span>")
        .arg(background, text.toHtmlEscaped());
}

}  // namespace

CFrameMarks::CFrameMarks(QWidget* pParent) : QLabel(pParent) {
    setObjectName("frameMarks");
    setTextFormat(Qt::RichText);
    hide();
}

void CFrameMarks::Show(const CFrameInfo* pFrame) {
    QStringList badges;
    if (pFrame != nullptr && pFrame->m_bDeleted) {
        badges << Badge("Deleted", "#c62828");
    }
    if (pFrame != nullptr && pFrame->HasChapter()) {
        badges << Badge("Chapter: " + QString::fromStdU16String(*pFrame->m_pChapter), "#1565c0");
    }
    setText(badges.join("&nbsp;"));
    setVisible(!badges.isEmpty());
}
