#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QRect>

// A push button drawn from three pictures (normal, pressed, disabled) with a text painted over them.
// QAbstractButton's own text stays empty: setText() here sets the painted text.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_textRect;
    QString m_paintedText;
    QFont m_textFont;
    QColor m_textColor;
};
