#pragma once

#include <QColor>
#include <QString>

#include "widgets/lunroundrectwidget.h"

class QPushButton;

// A page's title bar: a rounded panel with a centred bold title, an optional right-aligned second text and
// up to two picture buttons. Its factors follow its own size against its design size (710 x 60 at first).
// Buttons are created on first use and never removed.
class LuNTitleWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuNTitleWidget(QWidget* parent = nullptr);

    // 0: 710 x 60 with a left back arrow; 1: 814 x 47 with back arrows on both sides; 2: 814 x 47 with a
    // right back arrow. Other values are only stored.
    void setTitleType(int type);
    void setLeftButtonPixmap(const QPixmap& pixmap);
    void setRightButtonPixmap(const QPixmap& pixmap);
    void setTitle(const QString& text, int pixelSize, const QColor& color);
    QString title() const { return m_title; }
    void setRightText(const QString& text, int pixelSize, const QColor& color);

signals:
    void sigLeftButtonClick();
    void sigRightButtonClick();

protected:
    void paintEvent(QPaintEvent* event) override;

    int m_titleType = -1;
    QPushButton* m_leftButton = nullptr;
    QPushButton* m_rightButton = nullptr;
    QString m_title;
    int m_titleSize = 20;
    QColor m_titleColor;
    QString m_rightText;
    int m_rightTextSize = 22;
    QColor m_rightTextColor;

private:
    QPushButton* makeButton(const QString& name);
};
