/*
 * Paints one lesson row: number, title and subtitle are drawn as text, while the lock or arrow is
 * the icon of a child button. The text setters store values that a later paint reads, and
 * drawnSubtitle works out how much of the subtitle fits. It and paintEvent must measure the title
 * in the same font, or the cut and the drawing position drift apart.
 */
#include "schedule/lulessoninfowidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "widgets/lupixmaplibrary.h"

namespace {
const QString kLockPicture = QStringLiteral(":/images/common/YG_lock_normal.png");
const QString kArrowPicture = QStringLiteral(":/images/common/YG_More_normal.png");
} // namespace

LuLessonInfoWidget::LuLessonInfoWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuLessonInfoWidget"));
    setBaseSize(867, 100);
    m_iconButton = new QPushButton(this);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    m_iconButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    // Matches the initial m_locked of false until setLocked is called.
    m_iconButton->setIcon(LuPixmapLibrary::icon(kArrowPicture));
}

void LuLessonInfoWidget::setLocked(bool locked)
{
    m_locked = locked;
    m_iconButton->setIcon(LuPixmapLibrary::icon(locked ? kLockPicture : kArrowPicture));
}

void LuLessonInfoWidget::setNumber(int number)
{
    m_number = number;
}

void LuLessonInfoWidget::setTitle(const QString& title)
{
    m_title = title;
}

void LuLessonInfoWidget::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
}

QFont LuLessonInfoWidget::rowFont(float pixelSize) const
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    // Comes after setBold, which sets a weight of its own, so 63 is the weight in force.
    font.setWeight(63);
    // QFont rejects a pixel size of 0 or less, which a very small scale would give.
    font.setPixelSize(qMax(1, int(pixelSize)));
    return font;
}

QString LuLessonInfoWidget::drawnSubtitle() const
{
    const float s = m_scale;
    const int titleWidth = QFontMetrics(rowFont(35 * s)).horizontalAdvance(m_title);
    const QFontMetrics subtitleMetrics(rowFont(32 * s));
    const int subtitleWidth = subtitleMetrics.horizontalAdvance(m_subtitle);
    // At scale 1 a title 200 wide leaves 724 - 200 - 66 = 458: a subtitle of 400 is drawn whole,
    // one of 500 is cut to 458. A long title can make this negative, hence the qMax below.
    const int room = int(724 * s) - titleWidth - int(66 * s);
    if (titleWidth + int(66 * s) + subtitleWidth > int(724 * s))
        return subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, qMax(0, room));
    return m_subtitle;
}

void LuLessonInfoWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    const float s = m_scale;
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(QColor(243, 243, 243), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(int(39 * s), h - 3, int(906 * s), h - 3);

    painter.setFont(rowFont(35 * s));
    painter.setPen(QColor(255, 206, 34));
    painter.drawText(QRect(0, 0, int(94 * s), h), Qt::AlignCenter, QString::number(m_number));

    // Measured while the 35 font is still set, as in drawnSubtitle; the 32 font is set only
    // afterwards.
    const int titleWidth = painter.fontMetrics().horizontalAdvance(m_title);
    painter.setPen(QColor(32, 200, 242));
    painter.setFont(rowFont(32 * s));
    painter.drawText(QRect(int(94 * s), int(-2 * s), titleWidth, h), Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setPen(QColor(92, 98, 117));
    const QString subtitle = drawnSubtitle();
    const int x = int(94 * s) + titleWidth + int(66 * s);
    painter.drawText(QRect(x, 0, painter.fontMetrics().horizontalAdvance(subtitle), h), Qt::AlignVCenter, subtitle);
}

void LuLessonInfoWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    m_iconButton->setIconSize(QSize(int(53 * s), int(53 * s)));
    // At scale 1 the button starts at 855, while a subtitle cut to its room ends by 94 + 724 =
    // 818.
    m_iconButton->setGeometry(int(855 * s), height() / 2 - int(29 * s), int(58 * s), int(58 * s));
}
