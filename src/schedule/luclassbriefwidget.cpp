/*
 * Shows one course as a card whose child widgets are created once and then only refilled and
 * moved. New course data and every resize both end in layoutChildren(), which derives all
 * positions and font sizes from m_scale, the card's width and the height of the cover. Style
 * sheets are set again on each layout because the pixel sizes in them depend on the scale. The
 * dividing line is no widget: paintEvent() draws it from the cover height that the last layout
 * left.
 */
#include "schedule/luclassbriefwidget.h"

#include <QLabel>
#include <QPainter>

#include "app/lumainwindow.h"
#include "schedule/lulessoncardparts.h"
#include "widgets/luimageview.h"

namespace {
const QString kDefaultCover = QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png");

// The label's font as the bold weight 63 of its family, sized by its pixel size.
void makeDemiBold(QLabel* label)
{
    // A style sheet font reaches font() only once the widget is polished; without this the pixel
    // size read below could be the old one.
    label->ensurePolished();
    label->setFont(QFont(label->font().family(), label->font().pixelSize(), 63, false));
}
} // namespace

LuClassBriefWidget::LuClassBriefWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuClassBriefWidget"));
    // The rule has no selector, so the children inherit it too; this is why the labels and the
    // cover set a transparent background of their own.
    setStyleSheet(QStringLiteral("background:white;border-radius:10px;"));
    setUseDesktopScale(false);
    setBaseSize(943, 728);
    m_coverView = new LuImageView(this);
    m_coverView->setObjectName(QStringLiteral("coverView"));
    m_cnNameLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("cnNameLabel"));
    m_cnNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_enNameLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("enNameLabel"));
    m_enNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_captionLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("captionLabel"));
    m_captionLabel->setAlignment(Qt::AlignTop | Qt::AlignVCenter);
    m_captionLabel->setText(QStringLiteral("课程介绍:"));
    m_descriptionLabel = LuLessonCardParts::plainLabel(this, QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void LuClassBriefWidget::setCourseBriefInfo(const LuCourseBriefInfo& info)
{
    m_info = info;
    // The texts go in before the layout, which measures the Chinese name and shortens the English
    // one to the space left.
    m_cnNameLabel->setText(info.courseDetailCnName);
    m_enNameLabel->setText(info.courseDetailEnName);
    m_descriptionLabel->setText(info.courseDetailDescription);
    m_coverView->setNetUrl(info.courseDetailCoverHPhoto);
    layoutChildren();
}

void LuClassBriefWidget::setTags(const QStringList& tags)
{
    // The list is passed by address here; layoutChildren() later hands the same list to
    // placeTags().
    LuLessonCardParts::replaceTags(&m_tagLabels, tags, this);
}

void LuClassBriefWidget::layoutChildren()
{
    const float s = m_scale;
    const int w = width();
    // The cover spans the full width at 16:9. A width of 943 gives a height of 530, and everything
    // below is placed from that edge.
    m_coverView->setGeometry(0, 0, w, int(w * 9.0 / 16.0));
    m_coverView->setDefaultImage(kDefaultCover, int(228 * s), int(202 * s));
    m_coverView->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    const int c = m_coverView->height();

    m_cnNameLabel->move(int(29 * s), c + int(33 * s));
    m_cnNameLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(32,200,242);"
                                                "font-family:Microsoft YaHei;font-size:%1px}")
                                     .arg(int(37 * s)));
    // With the height fixed, adjustSize() below can change only the width. It must come after the
    // style sheet and the bold font, since both alter the text width that places the English name.
    m_cnNameLabel->setFixedHeight(int(40 * s));
    makeDemiBold(m_cnNameLabel);
    m_cnNameLabel->adjustSize();

    const int cnRight = m_cnNameLabel->x() + m_cnNameLabel->width();
    // Takes the rest of the row. At scale 1 and width 943, a Chinese name ending at 300 gives x =
    // 317 and a width of 601, which ends at 918, 25 short of the right edge.
    m_enNameLabel->setGeometry(cnRight + int(17 * s), c + int(32 * s), w - cnRight - int(42 * s), int(50 * s));
    m_enNameLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(32,200,242);"
                                                "font-family:Microsoft YaHei;font-weight:Medium;font-size:%1px}")
                                     .arg(int(37 * s)));
    // The metrics must be those of the font just set, so the label is polished before its text is
    // cut to its width. The full name stays in m_info.
    m_enNameLabel->ensurePolished();
    m_enNameLabel->setText(
        m_enNameLabel->fontMetrics().elidedText(m_enNameLabel->text(), Qt::ElideRight, m_enNameLabel->width()));

    m_captionLabel->setGeometry(int(28 * s), c + int(115 * s), int(128 * s), int(32 * s));
    m_captionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(92,98,117);"
                                                 "font-family:Microsoft YaHei;font-size:%1px}")
                                      .arg(int(29 * s)));
    makeDemiBold(m_captionLabel);

    const int captionRight = m_captionLabel->x() + m_captionLabel->width();
    // At scale 1 the caption ends at 156, so the description starts at 182 and is 943 - 156 - 65 =
    // 722 wide, leaving 39 at the right.
    m_descriptionLabel->setGeometry(
        captionRight + int(26 * s), c + int(105 * s), w - captionRight - int(65 * s), int(90 * s));
    // The size of the main window decides here, not that of the card: if either side is below its
    // limit, the top padding is dropped and the text gets the whole label height. The main window
    // must exist before the first layout.
    const QWidget* window = LuMainWindow::instance();
    if (window->width() < 1280 || window->height() < 680)
        m_descriptionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(92,98,117);"
                                                         "font-family:Microsoft YaHei;font-weight:Medium;"
                                                         "font-size:%1px;}")
                                              .arg(int(23 * s)));
    else
        m_descriptionLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(92,98,117);"
                                                         "font-family:Microsoft YaHei;font-weight:Medium;"
                                                         "font-size:%1px;padding-top:%2px;}")
                                              .arg(int(23 * s))
                                              .arg(int(5 * s)));

    LuLessonCardParts::placeTags(m_tagLabels, w, s);
}

void LuClassBriefWidget::resizeEvent(QResizeEvent* event)
{
    // The base handler goes first, so that the layout works with whatever scale it leaves in
    // m_scale.
    LuNWidget::resizeEvent(event);
    layoutChildren();
}

void LuClassBriefWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    const float s = m_scale;
    // At scale 1 the line lies 95 below the cover, between the name row, which ends at 82, and the
    // description, which starts at 105.
    const qreal y = m_coverView->height() + 95 * s;
    QPainter painter(this);
    // The pen never gets thinner than 1: a scale of 0.25 would give 0.75 and is raised to 1.
    painter.setPen(QPen(QColor(223, 233, 242), 3 * s > 1 ? 3 * s : 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(27 * s, y), QPointF(width() - 27 * s, y));
}
