#pragma once

#include <QColor>
#include <QPushButton>

// A push button whose whole look comes from a style sheet built at every resize: pill-shaped ends, colours,
// border and a font size scaled by the button's height against its design height (QWidget::baseSize).
// A checkable button also paints a radio dot at its right end. The setters only store; the next resize
// shows the values.
class LuRoundButton : public QPushButton {
    Q_OBJECT

public:
    explicit LuRoundButton(QWidget* parent = nullptr);

    void setBackgroundColors(const QColor& normal, const QColor& pressed);
    void setDisabledColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setBorderWidth(int width);
    void setTextColor(const QColor& color);
    // Design pixels.
    void setFontSize(int size);
    void setBold(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QColor m_backgroundColor = QColor(247, 144, 137, 255);
    QColor m_pressedColor = QColor(247, 174, 167, 255);
    QColor m_disabledColor = QColor(128, 128, 128, 255);
    QColor m_textColor = QColor(254, 254, 254, 255);
    QColor m_borderColor = QColor(0, 0, 0, 0);
    int m_borderWidth = 0;
    int m_fontSize = 24;
    float m_scale = 1.0f;
    bool m_bold = false;
};
