/*
 * Builds the parts of a cover card once and places them on each resize. Positions are kept in
 * design pixels and multiplied by the scale, while widths that span the card follow the real
 * width. The constructor is protected, so a subclass supplies the button's text and the rect that
 * text occupies.
 */
#include "homework/luworkcoverwidget.h"

#include <QLabel>

#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"

LuWorkCoverWidget::LuWorkCoverWidget(const QString& buttonText, const QRect& buttonTextRect, QWidget* parent)
    : LuNRoundRectWidget(parent)
    , m_buttonTextRect(buttonTextRect)
{
    setBaseSize(943, 781);
    // Replaces the rounded panel's own style: a plain white page whose white reaches every child
    // without a background of its own.
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255)}"));

    m_picture = new LuImageView(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    // Stands in until setImageUrl names a network picture.
    m_picture->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), scaled(228), scaled(202));
    m_picture->lower();

    // No text is set on this label here; it is protected, so a subclass can fill it.
    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("captionLabel"));
    m_captionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;"
                                                 "font-size:%1px;color:rgba(255,178,47,1);}")
                                      .arg(double(31 * m_scale)));

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;"
                                               "font-size:%1px;color:rgba(32,200,242,1);}")
                                    .arg(double(36 * m_scale)));

    m_button = new LuChartletButton(this);
    m_button->setObjectName(QStringLiteral("coverButton"));
    m_button->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"));
    m_button->setText(buttonText);
    QFont font(QStringLiteral("Microsoft YaHei"));
    // QFont accepts only positive pixel sizes, so a tiny scale still yields 1.
    font.setPixelSize(qMax(1, scaled(37)));
    m_button->setTextStyle(font, Qt::white);
}

void LuWorkCoverWidget::setImageUrl(const QString& url)
{
    m_picture->setNetUrl(url);
}

void LuWorkCoverWidget::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString LuWorkCoverWidget::title() const
{
    return m_titleLabel->text();
}

void LuWorkCoverWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const int w = width();
    m_picture->setGeometry(0, 0, w, scaled(530));
    m_captionLabel->setGeometry(scaled(27), scaled(557), scaled(140), scaled(31));
    m_titleLabel->setGeometry(0, scaled(618), w, scaled(36));
    // Centres the button on the real width: at scale 1 and width 943, 471 - 180.5 is cut to 290.
    m_button->setGeometry(int(w / 2 - 361 * m_scale / 2), scaled(675), scaled(361), scaled(109));
    // The text rect is stored in design pixels and scaled anew here, so the text keeps its place
    // on the button.
    m_button->setTextRect(QRect(scaled(m_buttonTextRect.x()), scaled(m_buttonTextRect.y()),
        scaled(m_buttonTextRect.width()), scaled(m_buttonTextRect.height())));
}
