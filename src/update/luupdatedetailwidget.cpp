/*
 * Lays out the page in two places that share the 550 x 299 design and m_scale: resizeEvent places
 * the buttons and the scroll area, paintEvent draws title and version. The notes are painted by a
 * child list inside the scroll area, and paintEvent carries that list's design size over to its
 * real size. Clicks are not handled here; the owner connects to the buttons it gets from the
 * accessors.
 */
#include "update/luupdatedetailwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "update/lutextlistwidget.h"
#include "widgets/luchartletbutton.h"

LuUpdateDetailWidget::LuUpdateDetailWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateDetailWidget"));
    setBaseSize(550, 299);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_laterChartlet = new LuChartletButton(this);
    m_laterChartlet->setObjectName(QStringLiteral("稍后再试"));
    m_laterChartlet->setText(QStringLiteral("稍后再试"));
    m_laterChartlet->setImages(QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"));

    m_updateChartlet = new LuChartletButton(this);
    m_updateChartlet->setObjectName(QStringLiteral("立即更新"));
    m_updateChartlet->setText(QStringLiteral("立即更新"));
    m_updateChartlet->setImages(QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"));

    m_notesList = new LuTextListWidget(this);
    m_notesList->setObjectName(QStringLiteral("notesList"));

    m_notesScrollArea = new QScrollArea(this);
    m_notesScrollArea->setObjectName(QStringLiteral("notesScrollArea"));
    m_notesScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));
    // setWidget() makes the list a child of the scroll area's viewport, so from here on the scroll
    // area owns it instead of this page.
    m_notesScrollArea->setWidget(m_notesList);
    // The list's size is set by hand in paintEvent; a resizable widget would be fitted to the
    // viewport by the scroll area instead.
    m_notesScrollArea->setWidgetResizable(false);
    m_notesScrollArea->setFrameShape(QFrame::NoFrame);
    m_notesScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_title = QStringLiteral("更新版本");
}

void LuUpdateDetailWidget::setTitle(const QString& text)
{
    m_title = text;
}

void LuUpdateDetailWidget::setVersion(const QString& text)
{
    m_version = text;
}

void LuUpdateDetailWidget::setForceUpdate(bool on)
{
    m_forceUpdate = on;
}

void LuUpdateDetailWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);

    QPainter painter(this);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    painter.setFont(font);
    const float w = float(width());

    painter.setPen(QColor(51, 51, 51));
    painter.drawText(
        QRect(scaled(45), 0, int(w - 45 * m_scale), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setPen(QColor(87, 165, 231));
    const int titleWidth = QFontMetrics(font).boundingRect(m_title).width();
    // The 60 is the title's left margin of 45 plus a gap of 15. titleWidth is measured with the
    // scaled font and so must not be scaled again: at scale 1 a title 100 wide puts the version at
    // 160.
    const int x = int(60 * m_scale + float(titleWidth));
    painter.drawText(QRect(x, 0, int(w - 45 * m_scale), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("v%1").arg(m_version));

    // The list sets its design height while painting; applying it here keeps the scroll range one painting
    // behind the number of lines, which the next painting catches up with.
    const QSize design = m_notesList->baseSize();
    // Four lines need 39 * 4 + 14 = 170 design pixels, just the height of the scroll area; a fifth
    // makes it 209 and the notes have to scroll.
    m_notesScrollArea->widget()->resize(int(float(design.width()) * m_scale), int(float(design.height()) * m_scale));
}

void LuUpdateDetailWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    const QColor white(255, 255, 255, 255);

    // A forced update leaves one button, centred: 178 + 194 / 2 = 275, half of 550. Otherwise the
    // two stand side by side, 72 to 266 and 287 to 481.
    if (m_forceUpdate) {
        m_laterChartlet->hide();
        m_updateChartlet->setGeometry(scaled(178), scaled(209), scaled(194), scaled(87));
    } else {
        m_laterChartlet->setGeometry(scaled(72), scaled(209), scaled(194), scaled(87));
        // The text rectangle is in the button's own coordinates and reads its width, so
        // setGeometry() has to come first.
        m_laterChartlet->setTextRect(QRect(0, scaled(25), m_laterChartlet->width(), scaled(24)));
        m_laterChartlet->setTextStyle(font, white);
        // Undoes the hide() of an earlier layout made while the update was forced.
        m_laterChartlet->show();
        m_updateChartlet->setGeometry(scaled(287), scaled(209), scaled(194), scaled(87));
    }
    m_updateChartlet->setTextRect(QRect(0, scaled(25), m_updateChartlet->width(), scaled(24)));
    m_updateChartlet->setTextStyle(font, white);
    m_updateChartlet->show();

    m_notesScrollArea->setGeometry(scaled(45), scaled(30), scaled(455), scaled(170));
}
