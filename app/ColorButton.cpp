/*
 * A push button whose icon is a swatch of its 0x00BBGGRR colour. Clicking it opens a non-native
 * QColorDialog. When the user picks a colour that differs from the current one, the swatch is
 * redrawn and ColorChanged is emitted. The colours given to SetCustomColors are copied into the
 * dialog's custom slots each time the picker opens.
 */
#include "app/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

CColorButton::CColorButton(const QString& text, QWidget* pParent) : QPushButton(text, pParent) {
    // Until SetCustomColors is called, every custom colour is white.
    m_custom.fill(0xFFFFFF);
    connect(this, &QPushButton::clicked, this, &CColorButton::Choose);
    SetRef(0);
}

void CColorButton::SetRef(uint32_t ref) {
    // The top byte is dropped, so Ref always stays in the 0x00BBGGRR range.
    m_ref = ref & 0xFFFFFF;
    QPixmap swatch(24, 14);
    swatch.fill(ColorOfRef(m_ref));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    // The rectangle is shrunk by one pixel on the right and bottom so that the one-pixel border
    // falls inside the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(swatch);
    setIconSize(swatch.size());
}

void CColorButton::Choose() {
    for (int i = 0; i < int(m_custom.size()); ++i) {
        // QColorDialog::setCustomColor is static, so these slots are shared by every colour dialog
        // in the application.
        QColorDialog::setCustomColor(i, ColorOfRef(m_custom[size_t(i)]));
    }
    auto* pPicker = new QColorDialog(ColorOfRef(m_ref), this);
    // open() does not block. The picker deletes itself when it closes, so no pointer to it is
    // kept.
    pPicker->setAttribute(Qt::WA_DeleteOnClose);
    pPicker->setObjectName("colorPicker");
    // The '&' mnemonic marker is removed so it does not appear in the picker's title.
    pPicker->setWindowTitle(text().remove('&'));
    pPicker->setOption(QColorDialog::DontUseNativeDialog);
    connect(pPicker, &QColorDialog::colorSelected, this, [this](const QColor& color) {
        const uint32_t chosen = RefOfColor(color);
        // Choosing the colour that is already set changes nothing and emits no signal.
        if (chosen != m_ref) {
            SetRef(chosen);
            emit ColorChanged(m_ref);
        }
    });
    pPicker->open();
}

QColor ColorOfRef(uint32_t ref, int alpha) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF), alpha);
}

uint32_t RefOfColor(const QColor& color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}
