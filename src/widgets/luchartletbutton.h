#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QStringList>

// A push button drawn from three pictures (normal, pressed, disabled), each stretched over the whole
// button, with a text painted over them. The pictures come from LuPixmapLibrary, so a built-in picture
// is decoded once for every button of the program (a style sheet's border-image would be decoded again
// at every polish while the pixmap cache is kept small). A button without pictures is drawn as a plain
// push button, after its style sheet. QAbstractButton's own text stays empty: setText() here sets the
// painted text.
class LuChartletButton : public QPushButton {
    Q_OBJECT

public:
    explicit LuChartletButton(QWidget* parent = nullptr);

    void setImages(const QString& normal, const QString& pressed, const QString& disabled);
    void setTextAndRect(const QString& text, const QRect& rect);
    void setText(const QString& text);
    void setTextRect(const QRect& rect);
    void setTextStyle(const QFont& font, const QColor& color);

    // The painted text, for readers such as tests; the button's own text() stays empty.
    QString caption() const { return m_paintedText; }
    // The paths given to setImages(): normal, pressed, disabled.
    QStringList images() const { return { m_normalPath, m_pressedPath, m_disabledPath }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_normalPath;
    QString m_pressedPath;
    QString m_disabledPath;
    QPixmap m_normal;
    QPixmap m_pressed;
    QPixmap m_disabled;
    QRect m_textRect;
    QString m_paintedText;
    QFont m_textFont;
    QColor m_textColor;
};
