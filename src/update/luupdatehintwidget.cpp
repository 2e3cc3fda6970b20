/*
 * Puts a two-line question above two buttons and leaves the clicks to the owner, which fetches the
 * buttons through the accessors. The answers refer to giving up: the grey confirm button abandons
 * the download, the orange cancel button continues it. Positions are set in resizeEvent and texts
 * drawn in paintEvent, both in scaled design pixels.
 */
#include "update/luupdatehintwidget.h"

#include <QFont>
#include <QPainter>

#include "widgets/luchartletbutton.h"

LuUpdateHintWidget::LuUpdateHintWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateHintWidget"));
    setBaseSize(550, 299);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_abandonButton = new LuChartletButton(this);
    m_abandonButton->setObjectName(QStringLiteral("确定"));
    m_abandonButton->setText(QStringLiteral("确定"));
    m_abandonButton->setImages(QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"));

    m_continueButton = new LuChartletButton(this);
    m_continueButton->setObjectName(QStringLiteral("取消"));
    m_continueButton->setText(QStringLiteral("取消"));
    m_continueButton->setImages(QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"));

    m_firstLine = QStringLiteral("正在下载安装包，");
    m_secondLine = QStringLiteral("您要放弃本次下载更新吗？");
}

void LuUpdateHintWidget::setFirstLine(const QString& text)
{
    // Stores without a repaint; a visible page shows the new text at its next painting. The same
    // holds for the second line.
    m_firstLine = text;
}

void LuUpdateHintWidget::setSecondLine(const QString& text)
{
    m_secondLine = text;
}

void LuUpdateHintWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);

    QPainter painter(this);
    painter.setPen(QColor(51, 51, 51));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(30));
    painter.setFont(font);
    // Both lines share this rectangle, from 48 to 146 in the design: the first hangs from its top,
    // the second stands on its bottom. Its height of 98 therefore sets the distance between them.
    const QRect rect(0, scaled(48), width(), scaled(98));
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, m_firstLine);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, m_secondLine);
}

void LuUpdateHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    const QColor white(255, 255, 255, 255);
    // The buttons span 73 to 267 and 287 to 481, which leaves a gap of 20 design pixels.
    m_abandonButton->setGeometry(scaled(73), scaled(181), scaled(194), scaled(87));
    m_continueButton->setGeometry(scaled(287), scaled(181), scaled(194), scaled(87));
    // Runs after the geometry is set because the text rectangle takes its width from the button.
    for (LuChartletButton* button : { m_abandonButton, m_continueButton }) {
        button->setTextRect(QRect(0, scaled(25), button->width(), scaled(24)));
        button->setTextStyle(font, white);
    }
}
