/*
 * Splits the score into three star counts and paints them from left to right, with one slot
 * counter running on across the three draws.
 */
#include "homework/lustarscorewidget.h"

#include <QPainter>

#include "widgets/lupixmaplibrary.h"

LuStarScoreWidget::LuStarScoreWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStarScoreWidget"));
    setBaseSize(406, 72);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background:transparent;"));
}

void LuStarScoreWidget::setScore(int score)
{
    m_score = qBound(0, score, 10);
}

void LuStarScoreWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QSize starSize(scaled(74), scaled(72));
    int slot = 0;
    const auto draw = [&](const QString& picture, int count) {
        const QPixmap star
            = LuPixmapLibrary::pixmap(picture).scaled(starSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Stars 74 wide stand 82 apart, so the fifth ends at 4 * 82 + 74 = 402.
        for (int i = 0; i < count; ++i, ++slot)
            painter.drawPixmap(scaled(slot * 82), 0, star);
    };
    // The counts add up to five: 7 gives 3 bright, 1 half and 3 / 2 = 1 dark.
    draw(QStringLiteral(":/images/common/ZY_star_bright.png"), m_score / 2);
    draw(QStringLiteral(":/images/common/ZY_star_Half.png"), m_score % 2);
    draw(QStringLiteral(":/images/common/ZY_star_dark.png"), (10 - m_score) / 2);
}
