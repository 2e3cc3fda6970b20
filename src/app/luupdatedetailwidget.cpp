/*
 * Lays out and paints the update offer: title, version number, scrolling notes and two buttons,
 * placed by a 550 x 299 design multiplied by the scale. The setters store their values and ask for
 * no repaint; paintEvent reads the texts and resizeEvent the forced-update flag. The buttons get
 * no behaviour here: LuUpdateDialog connects them and fills the notes list.
 */
#include "app/luupdatedetailwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/lutextlistwidget.h"
#include "widgets/luchartletbutton.h"

LuUpdateDetailWidget::LuUpdateDetailWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateDetailWidget"));
    setBaseSize(550, 299);
    // Without a selector the rule also reaches the child widgets, so the dialog's panel shows
    // through the notes area too.
    setStyleSheet(QStringLiteral("background:transparent;"));

    laterChartlet = new LuChartletButton(this);
    laterChartlet->setObjectName(QStringLiteral("稍后再试"));
    laterChartlet->setText(QStringLiteral("稍后再试"));
    laterChartlet->setImages(QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/gray_Buttons194x87_Normal.png"));

    updateChartlet = new LuChartletButton(this);
    updateChartlet->setObjectName(QStringLiteral("立即更新"));
    updateChartlet->setText(QStringLiteral("立即更新"));
    updateChartlet->setImages(QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Pressing.png"),
        QStringLiteral(":/images/button/orange_Buttons194x87_Normal.png"));

    notesList = new LuTextListWidget(this);
    notesList->setObjectName(QStringLiteral("notesList"));

    notesScrollArea = new QScrollArea(this);
    notesScrollArea->setObjectName(QStringLiteral("notesScrollArea"));
    notesScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));
    notesScrollArea->setWidget(notesList);
    // The scroll area owns the list from setWidget on. With resizing off it leaves the list's size
    // to paintEvent, and a list taller than the viewport scrolls instead of being fitted to it.
    notesScrollArea->setWidgetResizable(false);
    notesScrollArea->setFrameShape(QFrame::NoFrame);
    notesScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    title = QStringLiteral("更新版本");
}

void LuUpdateDetailWidget::setTitle(const QString& text)
{
    title = text;
}

void LuUpdateDetailWidget::setVersion(const QString& text)
{
    version = text;
}

void LuUpdateDetailWidget::setForceUpdate(bool on)
{
    // resizeEvent picks the button layout from this flag, so a change shows with the next resize.
    forceUpdate = on;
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
    painter.drawText(QRect(scaled(45), 0, int(w - 45 * scale), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter, title);

    painter.setPen(QColor(87, 165, 231));
    const int titleWidth = QFontMetrics(font).boundingRect(title).width();
    // The title starts at 45, so 60 leaves a gap of 15 design pixels before the version. The
    // title's width was measured in the scaled font and must not be scaled again: a title 88
    // pixels wide at scale 1 gives x = 148.
    const int x = int(60 * scale + float(titleWidth));
    painter.drawText(QRect(x, 0, int(w - 45 * scale), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("v%1").arg(version));

    // The list sets its design height while painting; applying it here keeps the scroll range one painting
    // behind the number of lines, which the next painting catches up with.
    const QSize design = notesList->baseSize();
    notesScrollArea->widget()->resize(int(float(design.width()) * scale), int(float(design.height()) * scale));
}

void LuUpdateDetailWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    const QColor white(255, 255, 255, 255);

    if (forceUpdate) {
        laterChartlet->hide();
        // Alone, the button is centred: 178 + 194 + 178 is the design width of 550.
        updateChartlet->setGeometry(scaled(178), scaled(209), scaled(194), scaled(87));
    } else {
        // Side by side the buttons span 72 to 266 and 287 to 481. The show() below brings back a
        // button that an earlier forced layout hid.
        laterChartlet->setGeometry(scaled(72), scaled(209), scaled(194), scaled(87));
        laterChartlet->setTextRect(QRect(0, scaled(25), laterChartlet->width(), scaled(24)));
        laterChartlet->setTextStyle(font, white);
        laterChartlet->show();
        updateChartlet->setGeometry(scaled(287), scaled(209), scaled(194), scaled(87));
    }
    updateChartlet->setTextRect(QRect(0, scaled(25), updateChartlet->width(), scaled(24)));
    updateChartlet->setTextStyle(font, white);
    updateChartlet->show();

    notesScrollArea->setGeometry(scaled(45), scaled(30), scaled(455), scaled(170));
}
