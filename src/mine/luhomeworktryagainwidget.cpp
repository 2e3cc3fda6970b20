/*
 * Builds a homework tile from child widgets and lays them out again at every resize. The setters
 * hand the picture address, title, doubled score and caption straight to the children, while
 * places, font sizes and the default picture's size are worked out from m_scale in resizeEvent.
 * The caption is also kept in m_buttonText, because its rectangle depends on the scale and must be
 * given again with each new size. A click on the button leaves as tryAgainClicked.
 */
#include "mine/luhomeworktryagainwidget.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>

#include "homework/lustarscorewidget.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"

LuHomeworkTryAgainWidget::LuHomeworkTryAgainWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuHomeworkTryAgainWidget"));
    // The button is placed at 566 to 675 design pixels, below this height, so the tile must be
    // taller than 566 * m_scale for it to show.
    setBaseSize(943, 530);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255)}"));
    m_imageView = new LuImageView(this);
    m_imageView->setObjectName(QStringLiteral("homeworkImage"));
    m_headerLabel = new QLabel(QStringLiteral("本期作业"), this);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Plain text keeps a title that contains tags from being laid out as rich text, which QLabel
    // would otherwise detect by itself.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_tryAgainButton = new LuChartletButton(this);
    m_tryAgainButton->setObjectName(QStringLiteral("tryAgainButton"));
    m_tryAgainButton->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"));
    m_starScoreWidget = new LuStarScoreWidget(this);
    m_starScoreWidget->setObjectName(QStringLiteral("starScoreWidget"));
    m_shadeWidget = new QWidget(this);
    m_shadeWidget->setObjectName(QStringLiteral("shadeWidget"));
    m_shadeWidget->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.5)}"));
    connect(m_tryAgainButton, &QPushButton::clicked, this, &LuHomeworkTryAgainWidget::tryAgainClicked);
}

void LuHomeworkTryAgainWidget::setImageUrl(const QString& url)
{
    m_imageView->setNetUrl(url);
    update();
}

void LuHomeworkTryAgainWidget::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
    update();
}

// The score is clamped first, then doubled, then truncated: 3.7 gives 7, 6 gives 10 and -1 gives
// 0.
void LuHomeworkTryAgainWidget::setScore(double score)
{
    // The service's score is 0 to 5; anything else would light no star or more than ten.
    m_starScoreWidget->setScore(int(qBound(0.0, score, 5.0) * 2));
    update();
}

// The rectangle is the same as the one at the end of resizeEvent; a change to one needs the same
// change in the other.
void LuHomeworkTryAgainWidget::setButtonText(const QString& text)
{
    m_buttonText = text;
    m_tryAgainButton->setTextAndRect(
        text, QRect(int(104 * m_scale), int(27 * m_scale), int(152 * m_scale), int(37 * m_scale)));
}

void LuHomeworkTryAgainWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    const int w = width();
    m_imageView->setGeometry(0, 0, w, int(530 * s));
    m_imageView->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), int(228 * s), int(202 * s));
    // The stacking ends as picture, button, shade, stars, header, title, so the shade dims the
    // picture but not the stars or the texts.
    m_imageView->lower();
    m_shadeWidget->setGeometry(0, 0, w, int(530 * s));
    m_shadeWidget->stackUnder(m_starScoreWidget);
    m_starScoreWidget->setGeometry(int(w / 2 - 203 * s), int(173 * s), int(406 * s), int(72 * s));
    m_starScoreWidget->raise();
    m_headerLabel->setGeometry(int(27 * s), int(416 * s), int(140 * s), int(40 * s));
    m_headerLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;"
                                                "font-size:%1px;color:rgba(255,178,47,1);}")
                                     .arg(QString::number(double(25 * s))));
    m_headerLabel->raise();
    m_titleLabel->setGeometry(0, int(470 * s), w, int(45 * s));
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;"
                                               "font-size:%1px;color:rgba(32,200,242,1);}")
                                    .arg(QString::number(double(36 * s))));
    m_titleLabel->raise();
    // 180.5 is half of 361, which centres the button, as 203 of 406 does for the stars.
    m_tryAgainButton->setGeometry(int(w / 2 - 180.5 * s), int(566 * s), int(361 * s), int(109 * s));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, int(37 * s)));
    m_tryAgainButton->setTextStyle(font, Qt::white);
    m_tryAgainButton->setTextAndRect(m_buttonText, QRect(int(104 * s), int(27 * s), int(152 * s), int(37 * s)));
}

// Children are painted after their parent, so this band lies beneath the picture view; the dimming
// above the picture comes from m_shadeWidget.
void LuHomeworkTryAgainWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setOpacity(0.5);
    painter.fillRect(QRect(0, 0, width(), int(530 * m_scale)), Qt::black);
}
