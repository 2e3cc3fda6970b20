/*
 * Draws one lesson as a card: a 16:9 picture on top, then both names, a divider and the
 * description, with optional tag pills. setCoursePartDetailInfo fills the labels and the picture
 * and then runs layoutContents, as resizeEvent does too. Positions build on each other: the
 * picture's height sets the rows, and the measured width of the name sets where the English name
 * starts. paintEvent draws the divider from the same picture height.
 */
#include "schedule/lucoursepartdetailwidget.h"

#include <QLabel>
#include <QPainter>

#include "app/lumainwindow.h"
#include "schedule/lulessoncardparts.h"
#include "widgets/luimageview.h"

namespace {
// Call this after setStyleSheet: ensurePolished applies the sheet first, so the font read here
// already has its family and pixel size and only the weight changes.
void makeDemiBold(QLabel* label)
{
    label->ensurePolished();
    QFont font = label->font();
    font.setWeight(63);
    label->setFont(font);
}
} // namespace

LuCoursePartDetailWidget::LuCoursePartDetailWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuCoursePartDetailWidget"));
    setStyleSheet(QStringLiteral("background:white;border-radius:10px;"));
    setBaseSize(943, 728);
    m_imageView = new LuImageView(this);
    m_nameLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("nameLabel"));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_enNameLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("enNameLabel"));
    m_enNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_introductionLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("introductionLabel"));
    m_introductionLabel->setText(QStringLiteral("课程介绍:"));
    m_descriptionLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void LuCoursePartDetailWidget::setCoursePartDetailInfo(const LuCoursePartDetailInfo& lesson)
{
    m_lesson = lesson;
    m_nameLabel->setText(lesson.cnName);
    m_enNameLabel->setText(lesson.enName);
    m_descriptionLabel->setText(lesson.description);
    m_imageView->setNetUrl(lesson.coverHPhoto);
    // A new name has a new width and the English name starts after it, so new texts need a layout
    // even at an unchanged size.
    layoutContents();
}

// In a visible card the new pills are neither placed nor shown until layoutContents runs again.
void LuCoursePartDetailWidget::setTags(const QStringList& tags)
{
    LuLessonCardParts::replaceTags(&m_tagLabels, tags, this);
}

void LuCoursePartDetailWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    layoutContents();
}

void LuCoursePartDetailWidget::layoutContents()
{
    const float s = m_scale;
    const int w = width();
    // At width 943 the picture is 943 * 9 / 16 = 530 high.
    m_imageView->setGeometry(0, 0, w, w * 9 / 16);
    m_imageView->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), int(228 * s), int(202 * s));
    m_imageView->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    const int ih = m_imageView->height();

    m_nameLabel->move(int(71 * s), ih + int(25 * s));
    m_nameLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(32,200,242);"
                                              "font-family:Microsoft YaHei;font-size:%1px}")
                                   .arg(int(37 * s)));
    m_nameLabel->setFixedHeight(int(40 * s));
    makeDemiBold(m_nameLabel);
    // Fits the width to the text in its final weight, so it comes after makeDemiBold and before
    // nameRight is read; the fixed height is kept.
    m_nameLabel->adjustSize();

    const int nameRight = m_nameLabel->x() + m_nameLabel->width();
    // At scale 1 and width 943, a name 150 wide ends at 221: the English name starts at 249 and is
    // 623 wide, ending at 872, 71 short of the card's edge.
    m_enNameLabel->setGeometry(nameRight + int(28 * s), ih + int(30 * s), w - nameRight - int(99 * s), int(34 * s));
    m_enNameLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(32,200,242);"
                                                "font-family:Microsoft YaHei;font-weight:Medium;font-size:%1px}")
                                     .arg(int(35 * s)));

    m_introductionLabel->setGeometry(int(71 * s), ih + int(111 * s), int(129 * s), int(30 * s));
    m_introductionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(92,98,117);"
                                                      "font-family:Microsoft YaHei;font-size:%1px}")
                                           .arg(int(24 * s)));
    makeDemiBold(m_introductionLabel);

    const int introRight = m_introductionLabel->x() + m_introductionLabel->width();
    m_descriptionLabel->setGeometry(
        introRight + int(35 * s), ih + int(116 * s), w - introRight - int(106 * s), int(72 * s));
    const QWidget* window = LuMainWindow::instance();
    // Either limit alone picks the smaller text: a 1279 x 900 window gets 16, a 1280 x 680 one
    // gets 18. The main window must exist before the first layout.
    const int textSize = (window->width() < 1280 || window->height() < 680) ? 16 : 18;
    m_descriptionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(92,98,117);"
                                                     "font-family:Microsoft YaHei;font-weight:Medium;font-size:%1px}")
                                          .arg(int(textSize * s)));

    LuLessonCardParts::placeTags(m_tagLabels, w, s);
}

void LuCoursePartDetailWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    const float s = m_scale;
    // At scale 1 and width 943 the line lies at 530 + 86 = 616, between the name, which ends at
    // 595, and the introduction label at 641.
    const int y = m_imageView->height() + int(86 * s);
    QPainter painter(this);
    painter.setPen(QPen(QColor(223, 233, 242), qMax(3 * s, 1.0f), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(int(70 * s), y, width() - int(70 * s), y);
}
