// A button that shows a colour and opens the colour picker to change it.
#pragma once

#include <QColor>
#include <QPushButton>
#include <array>
#include <cstdint>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    CColorButton(const QString& text, QWidget* pParent);

    uint32_t Ref() const { return m_ref; }  // 0x00BBGGRR
    void SetRef(uint32_t ref);
    // The picker's custom colours, set before it opens.
    void SetCustomColors(const std::array<uint32_t, 16>& colors) { m_custom = colors; }

signals:
    void ColorChanged(uint32_t ref);

private:
    void Choose();

    uint32_t m_ref = 0;
    std::array<uint32_t, 16> m_custom{};
};

// 0x00BBGGRR as a colour, and back.
QColor ColorOfRef(uint32_t ref, int alpha = 255);
uint32_t RefOfColor(const QColor& color);
