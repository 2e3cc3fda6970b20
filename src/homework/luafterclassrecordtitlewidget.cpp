/*
 * Lays out a picture view, a hidden title label and a history button from design coordinates,
 * multiplied by the current scale on each resize. The picture view fills the widget and is created
 * before the button, so the button stacks above it. The view's address decides who paints the
 * background: while it is empty the paint handler draws the placeholder card, afterwards it leaves
 * the area to the view. Button clicks leave through the shared GlobalSignal object, first the
 * action, then the page.
 */
#include "homework/luafterclassrecordtitlewidget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/globalsignal.h"
#include "widgets/luimageview.h"

LuAfterClassRecordTitleWidget::LuAfterClassRecordTitleWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuAfterClassRecordTitleWidget"));
    setBaseSize(943, 185);
    m_imageView = new LuImageView(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_titleLabel = new QLabel(QStringLiteral("海洋的生物 Marine Mammals"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->hide();
    m_historyButton = new QPushButton(QStringLiteral("历史记录"), this);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    connect(m_historyButton, &QPushButton::clicked, this, [] {
        emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
        emit GlobalSignal::instance()->mineMenuButtonClick(LuMineClassRecordPage);
    });
}

void LuAfterClassRecordTitleWidget::setImageUrl(const QString& url)
{
    m_imageView->setNetUrl(url);
    // The placeholder is painted by this widget, not by the view, so a changed address needs a
    // repaint here too.
    update();
}

void LuAfterClassRecordTitleWidget::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString LuAfterClassRecordTitleWidget::title() const
{
    return m_titleLabel->text();
}

void LuAfterClassRecordTitleWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_imageView->setGeometry(0, 0, width(), height());
    m_titleLabel->setGeometry(scaled(63), scaled(73), scaled(630), scaled(41));
    // The pixel size is baked into the style text, so it is rebuilt on every resize; at scale 1.5
    // the font is 45px.
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;"
                                               "font-size:%1px;color:rgba(255,255,255,1);}")
                                    .arg(double(30 * m_scale)));
    m_historyButton->setGeometry(scaled(723), scaled(73), scaled(159), scaled(43));
    m_historyButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgb(255,255,255);text-align:center;border:none;"
                       "font-family:Microsoft YaHei;font-Size:%1px;color:rgb(32,200,242);border-radius:%2px}")
            .arg(double(24 * m_scale))
            .arg(double(16 * m_scale)));
}

void LuAfterClassRecordTitleWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    if (!m_imageView->netUrl().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 20, 20);
    const QPixmap picture(QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"));
    // The picture's centre lies 23 design units left of the middle: at 943 x 185 and scale 1, x =
    // 471.5 - 95.5 = 376 and y = 92.5 - 64.5 = 28.
    painter.drawPixmap(QRectF(width() / 2.0 - (23 + 145 / 2.0) * m_scale, height() / 2.0 - 129 / 2.0 * m_scale,
                           145 * m_scale, 129 * m_scale),
        picture, picture.rect());
}
