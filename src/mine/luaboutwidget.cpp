#include "mine/luaboutwidget.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "mine/luminefont.h"
#include "widgets/lupixmaplibrary.h"

namespace {

const char* const s_programVersion = "8.18.pm";

} // namespace

LuAboutWidget::LuAboutWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuAboutWidget"));
    setUseDesktopScale(false);
    setBaseSize(952, 723);
    setRadius(10);
    m_figurePixmap = LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/WM_Figure_normal.png"));
    m_logoPixmap = LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/liveLogo.png"));

    m_agreeButton = new QPushButton(this);
    m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
    m_agreeButton->setStyleSheet(QStringLiteral(
        "QPushButton#agreeButton{background:transparent;text-align:center;border:none;color:rgb(32,200,242);}"));
    m_agreeButton->setText(QStringLiteral("《Quillmate英语用户服务协议》"));
    m_agreeButton->setToolTip(m_agreeButton->text());
    m_agreeButton->setCursor(Qt::PointingHandCursor);
    connect(m_agreeButton, &QPushButton::clicked, this, &LuAboutWidget::buttonClicked);

    m_telephone = QStringLiteral("400-000-0000");
    m_webSite = QStringLiteral("www.quillmate.example");
}

QString LuAboutWidget::productLine()
{
    // The same version text that the start-up gives the application.
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QString::fromLatin1(s_programVersion)
                                                                             : QCoreApplication::applicationVersion();
    return QStringLiteral("%1").arg(QStringLiteral("Quillmate英语  V") + version);
}

void LuAboutWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const float s = m_scale;
    const QFont font = luMineFont(24 * s);
    m_agreeButton->setFont(font);
    // The link keeps its place, its left edge and the middle of its line, but its box grows to hold
    // the whole text: a centred text wider than its button loses letters at both ends.
    const QFontMetrics metrics(font);
    const int margin = std::max(1, int(2 * s));
    const int width = std::max(int(278 * s), metrics.horizontalAdvance(m_agreeButton->text()) + 2 * margin);
    const int height = std::max(int(26 * s), metrics.height());
    const int middle = int(531 * s) + int(26 * s) / 2;
    m_agreeButton->setGeometry(int(52 * s), middle - height / 2, width, height);
}

void LuAboutWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    const auto rect
        = [s](float x, float y, float w, float h) { return QRect(int(x * s), int(y * s), int(w * s), int(h * s)); };
    const int wideWidth = width() - int(54 * s);
    // The rows keep their places but are not cut at their boxes: the CJK face's line is taller than
    // the boxes, and a cut row loses the tails of its "p" and "q".
    const int leftCentred = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
    const int centred = Qt::AlignCenter | Qt::TextDontClip;

    painter.setPen(QColor(106, 112, 130));
    painter.setFont(luMineFont(21 * s));
    painter.drawText(rect(53, 289, 40, 23), leftCentred, QStringLiteral("官网"));
    painter.drawText(rect(54, 413, 86, 23), leftCentred, QStringLiteral("联系方式"));
    painter.setPen(QColor(169, 172, 180));
    painter.drawText(rect(52, 575, 363, 23), leftCentred, QStringLiteral("Quillmate教育科技有限公司  版权所有"));

    painter.setPen(QColor(32, 200, 242));
    painter.setFont(luMineFont(27 * s));
    painter.drawText(rect(52, 205, 383, 29), centred, productLine());
    painter.drawText(QRect(int(54 * s), int(330 * s), wideWidth, int(29 * s)), leftCentred, m_webSite);
    painter.drawText(QRect(int(54 * s), int(453 * s), wideWidth, int(29 * s)), leftCentred, m_telephone);

    painter.drawPixmap(rect(52, 128, 383, 52), m_logoPixmap);
    painter.drawPixmap(rect(582, 0, 372, 725), m_figurePixmap);
}
