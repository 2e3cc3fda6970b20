/*
 * Lays out and paints a title bar whose parts follow its scale. The back button is placed on
 * resize, while the logo and the signal label are placed during painting. setNetworkQuality
 * therefore only picks the source picture and asks for a repaint, and the next paintEvent brings
 * the label up to date through placeSignalLabel.
 */
#include "live/lunlivetitlewidget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "widgets/lupixmaplibrary.h"

LuNLiveTitleWidget::LuNLiveTitleWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuNLiveTitleWidget"));
    setUseDesktopScale(false);
    setBaseSize(1307, 58);
    setRadius(10);

    m_backButton = new QPushButton(this);
    m_backButton->setObjectName(QStringLiteral("liveBackButton"));
    m_backButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    m_backButton->setIcon(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/back.png"))
                              .scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_backButton->setFocusPolicy(Qt::NoFocus);
    connect(m_backButton, &QPushButton::clicked, this, &LuNLiveTitleWidget::backButtonClicked);

    m_logoPixmap = LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/liveTitleLogo.png"));
    // The pictures are stored in level order, so level n sits at index n - 1; the first one
    // matches the initial level 1.
    for (int level = 1; level <= 3; ++level)
        m_signalPixmaps.append(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/signal_L%1.png").arg(level)));
    m_currentSignalPixmap = m_signalPixmaps.first();

    m_signalLabel = new QLabel(this);
    m_signalLabel->setObjectName(QStringLiteral("signalLabel"));
    m_signalLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
}

void LuNLiveTitleWidget::setNetworkQuality(int level)
{
    if (level < 1 || level > 3)
        return;
    m_level = level;
    m_currentSignalPixmap = m_signalPixmaps.at(level - 1);
    update();
}

// Puts the label near the right edge, centred in height: in a bar of 1307 x 58 at scale 1 it lies
// at x 1225, y 10 and measures 58 x 37.
void LuNLiveTitleWidget::placeSignalLabel()
{
    // Only real changes touch the label: updating it from inside the bar's own painting would
    // otherwise ask for the next paint of the bar, and so on.
    const QRect geometry(width() - scaled(82), int(height() / 2 - 37 * m_scale / 2), scaled(58), scaled(37));
    if (m_signalLabel->geometry() != geometry)
        m_signalLabel->setGeometry(geometry);
    // The size check catches a new scale, the key check a new level. The key is that of the
    // unscaled source, because the scaled copy in the label has a key of its own.
    if (m_signalLabel->pixmap(Qt::ReturnByValue).size() != geometry.size()
        || m_shownSignalKey != m_currentSignalPixmap.cacheKey()) {
        m_shownSignalKey = m_currentSignalPixmap.cacheKey();
        m_signalLabel->setPixmap(
            m_currentSignalPixmap.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void LuNLiveTitleWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    placeSignalLabel();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half of the logo's 266 is taken off the middle: at width 1307 and scale 1 the left edge is
    // 653 - 133 = 520.
    const QRect logoRect(
        int(width() / 2 - 133 * m_scale), int(height() / 2 - 37 * m_scale / 2), scaled(266), scaled(37));
    painter.drawPixmap(logoRect, m_logoPixmap);
}

void LuNLiveTitleWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    m_backButton->setIconSize(QSize(scaled(40), scaled(40)));
    m_backButton->setGeometry(scaled(8), scaled(2), scaled(53), scaled(53));
}
