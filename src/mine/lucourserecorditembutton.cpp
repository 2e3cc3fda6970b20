/*
 * Paints a record tile and reports a click on it with the stored id. The setters only store;
 * paintEvent draws the texts and award pictures from those fields and sees to the large picture,
 * which is a child view of its own. That view is made on demand through imageView(), after the
 * first visible paint, and gets the address again at each later one. The scale comes from the
 * desktop, not from the tile's size.
 */
#include "mine/lucourserecorditembutton.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOption>

#include "mine/luminefont.h"
#include "widgets/luimageview.h"
#include "widgets/lunwidget.h"
#include "widgets/lupixmaplibrary.h"

LuCourseRecordItemButton::LuCourseRecordItemButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_diamondPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_record_diamond.png")))
    , m_mvpPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_record_MVP.png")))
{
    setBaseSize(452, 254);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);border-radius:0px;}"));
    m_scale = LuNWidget::desktopFactors().scale;
    connect(this, &QAbstractButton::clicked, this, &LuCourseRecordItemButton::slot_clicked);
}

void LuCourseRecordItemButton::setClassSchId(int classSchId)
{
    m_classSchId = classSchId;
}

void LuCourseRecordItemButton::setImageUrl(const QString& url)
{
    m_imageUrl = url;
}

void LuCourseRecordItemButton::setTitle(const QString& title)
{
    m_title = title;
}

void LuCourseRecordItemButton::setTeacherName(const QString& name)
{
    m_teacherName = name;
}

void LuCourseRecordItemButton::setClassTime(const QString& time)
{
    m_classTime = time;
}

void LuCourseRecordItemButton::setAwardCount(int count)
{
    m_awardCount = count;
}

void LuCourseRecordItemButton::setMvp(bool mvp)
{
    m_mvp = mvp;
}

QString LuCourseRecordItemButton::shownTeacherName(const QString& name)
{
    // Five characters stay whole; six or more become the first five and dots, so "abcdef" turns
    // into "abcde...".
    if (name.size() < 6)
        return name;
    return name.left(5) + QStringLiteral("...");
}

void LuCourseRecordItemButton::slot_clicked()
{
    emit sigItemClicked(m_classSchId);
}

LuImageView* LuCourseRecordItemButton::imageView()
{
    // The tile owns the view as its parent. Mouse events pass through it, so that a press on the
    // picture still clicks the tile, and show() is needed because a child added to a visible
    // parent stays hidden.
    if (!m_imageView) {
        m_imageView = new LuImageView(this);
        m_imageView->setObjectName(QStringLiteral("recordImage"));
        m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeImageView();
        m_imageView->show();
    }
    return m_imageView;
}

// The view must exist; both callers see to that.
void LuCourseRecordItemButton::placeImageView()
{
    m_imageView->setGeometry(0, 0, width(), int(254 * m_scale));
}

void LuCourseRecordItemButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_scale = LuNWidget::desktopFactors().scale;
    if (m_imageView)
        placeImageView();
}

void LuCourseRecordItemButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // A subclass that paints itself has to draw its style sheet background this way, or the sheet
    // set in the constructor would not show.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const float s = m_scale;
    const int w = width();
    const QColor gray(92, 98, 117);

    const QFont titleFont = luMineFont(32 * s);
    painter.setFont(titleFont);
    painter.setPen(QColor(32, 200, 242));
    // At scale 1 and a width of 452, a title over 392 pixels is shortened with dots.
    const QString title = QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, w - int(60 * s));
    painter.drawText(QRect(0, int(271 * s), w, int(33 * s)), Qt::AlignCenter, title);

    const QRect lineBox(int(25 * s), int(331 * s), int(409 * s), int(31 * s));
    painter.setPen(gray);
    painter.setFont(luMineFont(30 * s));
    painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter, shownTeacherName(m_teacherName));
    painter.setFont(luMineFont(24 * s));
    painter.drawText(lineBox, Qt::AlignRight | Qt::AlignVCenter, m_classTime);

    painter.drawPixmap(QRect(int(20 * s), int(412 * s), int(53 * s), int(41 * s)), m_diamondPixmap);
    painter.setPen(QColor(255, 173, 31));
    painter.setFont(luMineFont(41 * s));
    painter.drawText(QRect(int(74 * s), int(417 * s), int(300 * s), int(32 * s)), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("x%1").arg(m_awardCount));

    if (m_mvp)
        painter.drawPixmap(QRect(int(337 * s), int(400 * s), int(96 * s), int(65 * s)), m_mvpPixmap);

    // Only tiles that are painted ask for their pictures. A tile's picture view is made at its first
    // paint, not with the tile: a page of many tiles paints few of them, and a view costs as much to
    // make and style as its tile. It is made right after this paint, not inside it.
    if (!isVisible())
        return;
    // Passing the address at each paint is how a later setImageUrl reaches the view.
    if (m_imageView) {
        m_imageView->setNetUrl(m_imageUrl);
    } else if (!m_imageViewComing) {
        // The flag keeps further paints from queueing a second call before the first has run.
        m_imageViewComing = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the test, so that a tile hidden in the meantime asks again at its
                // next visible paint. If the tile is destroyed first, Qt drops the queued call.
                m_imageViewComing = false;
                if (isVisible())
                    imageView()->setNetUrl(m_imageUrl);
            },
            Qt::QueuedConnection);
    }
}
