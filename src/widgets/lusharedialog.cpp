/*
 * Paints a rounded card with a picture, a caption and a close button, all laid out in design
 * pixels of a 584x491 card. resizeEvent() reads the desktop scales, places the button and fixes
 * the card's size; paintEvent() then uses the same scale for the text and the picture. setPixmap()
 * and setText() store their value and ask for a repaint.
 */
#include "widgets/lusharedialog.h"

#include <algorithm>

#include <QPainter>
#include <QPushButton>

#include "widgets/lunwidget.h"
#include "widgets/lupixmaplibrary.h"

LuShareDialog::LuShareDialog(QWidget* parent)
    : QDialog(parent)
    , m_shareText(QStringLiteral("手机扫一扫分享作品"))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setBaseSize(584, 491);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("close"));
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton#close{background:transparent;}"));
    // Only the icon is to be seen: a transparent background alone still lets the platform style draw its
    // bevel and focus frame around it.
    m_closeButton->setFlat(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

LuShareDialog::~LuShareDialog() = default;

void LuShareDialog::setPixmap(const QPixmap& pixmap)
{
    m_qrPixmap = pixmap;
    update();
}

void LuShareDialog::setText(const QString& text)
{
    m_shareText = text;
    update();
}

void LuShareDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_xScale = LuNWidget::desktopXScale();
    m_yScale = LuNWidget::desktopYScale();
    // The smaller scale serves both axes, so the card keeps its shape and fits the tighter
    // direction.
    m_scale = std::min(m_xScale, m_yScale);

    const int side = scaled(38);
    const QPixmap icon = LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/TK_cancel icon_normal.png"))
                             .scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_closeButton->setIcon(icon);
    m_closeButton->setIconSize(QSize(side, side));
    m_closeButton->setGeometry(scaled(507), scaled(9), side, side);
    // The card sets its own size whatever size was asked for: at scale 1.5 it becomes 876x736. The
    // nested resize event asks for the same size again, which changes nothing, so the recursion
    // ends there.
    resize(scaled(584), scaled(491));
}

void LuShareDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const int w = width();
    const int h = height();

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);

    painter.setBrush(QColor(245, 251, 255));
    painter.drawRoundedRect(QRect(0, 0, w, h), 16, 16);

    font.setPixelSize(scaled(37));
    painter.setFont(font);
    painter.setPen(QColor(106, 112, 130));
    painter.drawText(QRect(0, scaled(369), w, scaled(39)), Qt::AlignCenter, m_shareText);

    // Without a picture the card shows its caption and button alone.
    if (!m_qrPixmap.isNull()) {
        const int side = scaled(211);
        // At scale 1 a picture 211 wide starts at 292 - 105 = 187.
        painter.drawPixmap(QRect(w / 2 - m_qrPixmap.width() / 2, scaled(79), side, side), m_qrPixmap);
    }
}
