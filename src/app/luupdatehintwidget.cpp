/*
 * Draws the question whether to give up a running download, as two centred lines of text above two
 * image buttons. The constructor creates the buttons and the default texts, resizeEvent places the
 * buttons and paintEvent draws the texts. Both handlers convert design pixels of the 550 x 299
 * base with scaled(), so a layout change usually has to be made in both. Clicks are not handled
 * here.
 */
#include "app/luupdatehintwidget.h"

#include <QFont>
#include <QPainter>

#include "widgets/luchartletbutton.h"

LuUpdateHintWidget::LuUpdateHintWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateHintWidget"));
    setBaseSize(550, 299);
    setStyleSheet(QStringLiteral("background:transparent;"));

    // The captions answer the question in secondLine: 确定 gives the download up, 取消 keeps it.
    abandonButton = new LuChartletButton(this);
    abandonButton->setObjectName(QStringLiteral("确定"));
    abandonButton->setText(QStringLiteral("确定"));
    abandonButton->setImages(QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"));

    continueButton = new LuChartletButton(this);
    continueButton->setObjectName(QStringLiteral("取消"));
    continueButton->setText(QStringLiteral("取消"));
    continueButton->setImages(QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"));

    firstLine = QStringLiteral("正在下载安装包，");
    secondLine = QStringLiteral("您要放弃本次下载更新吗？");
}

void LuUpdateHintWidget::setFirstLine(const QString& text)
{
    firstLine = text;
}

void LuUpdateHintWidget::setSecondLine(const QString& text)
{
    secondLine = text;
}

void LuUpdateHintWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);

    QPainter painter(this);
    painter.setPen(QColor(51, 51, 51));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(30));
    painter.setFont(font);
    // Both lines share one box from y 48 to 146, the first held to its top and the second to its
    // bottom; it ends above the buttons, which begin at 181.
    const QRect rect(0, scaled(48), width(), scaled(98));
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, firstLine);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, secondLine);
}

void LuUpdateHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    const QColor white(255, 255, 255, 255);
    abandonButton->setGeometry(scaled(73), scaled(181), scaled(194), scaled(87));
    // The left button ends at 73 + 194 = 267, which leaves a gap of 20 design pixels.
    continueButton->setGeometry(scaled(287), scaled(181), scaled(194), scaled(87));
    for (LuChartletButton* button : { abandonButton, continueButton }) {
        // Needs the new geometry: the text box takes the button's full width.
        button->setTextRect(QRect(0, scaled(25), button->width(), scaled(24)));
        button->setTextStyle(font, white);
    }
}
