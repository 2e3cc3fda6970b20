/*
 * Paints an avatar on a light blue panel with the prompt below it, and places a single button
 * under them. The click is not handled here: the owner gets the button from startButton() and
 * connects to it.
 */
#include "devicetest/ludeviceteststartwdiget.h"

#include <QPainter>

#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

LuDeviceTestStartWdiget::LuDeviceTestStartWdiget(QWidget* parent)
    : LuNWidget(parent)
    , m_avatarPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/Lu_Avatar.png")))
{
    setObjectName(QStringLiteral("LuDeviceTestStartWdiget"));
    setBaseSize(853, 664);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);border-radius:20px;}"));
    m_startButton = new LuChartletButton(this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"));
}

void LuDeviceTestStartWdiget::setPromptText(const QString& text)
{
    // The prompt is drawn in paintEvent and not held by a label, so a new text needs a repaint.
    m_promptText = text;
    update();
}

void LuDeviceTestStartWdiget::setButtonText(const QString& text)
{
    m_buttonText = text;
    m_startButton->setText(text);
}

void LuDeviceTestStartWdiget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Without a pen the panel gets no outline. It spans 170 to 683 of the 853 units, which leaves
    // 170 on each side.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(217, 244, 255));
    painter.drawRect(scaledRect(170, 69, 513, 295));
    painter.drawPixmap(scaledRect(310, 103, 222, 222), m_avatarPixmap);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(false);
    // The lower limit of 1 keeps the font size valid when the page is tiny, where the cast would
    // give 0.
    font.setPixelSize(qMax(1, int(42 * m_yScale)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2 * m_scale);
    painter.setFont(font);
    // A pen has to be set again here, because QPainter draws no text while the pen is Qt::NoPen.
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(scaledRect(138, 433, 575, 46), Qt::AlignCenter, m_promptText);
}

void LuDeviceTestStartWdiget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_startButton->setGeometry(scaledRect(247, 533, 361, 122));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, int(37 * m_yScale)));
    m_startButton->setTextStyle(font, Qt::white);
    // The text area is given in the button's own coordinates, not the page's.
    m_startButton->setTextRect(scaledRect(104, 32, 151, 38));
}
