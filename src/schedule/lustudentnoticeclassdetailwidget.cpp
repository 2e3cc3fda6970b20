/*
 * Shows one lesson at a time as a sliding card under a title bar, with page buttons at its sides
 * and a page number below. The cards are filled from the data store when a lesson load succeeds,
 * and each time the page is shown the pager goes to the index that the list page stored there. The
 * position lives in the pager alone, so whatever moves or refills it must be followed by
 * updatePageButtons and updatePageNumber, or the controls show an old state.
 */
#include "schedule/lustudentnoticeclassdetailwidget.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "model/lustudentdatamanager.h"
#include "schedule/lucoursepartdetailwidgetview.h"
#include "schedule/lustudentnoticecontroller.h"
#include "widgets/luntitlewidget.h"

namespace {
QLabel* numberLabel(QWidget* parent, const QString& name, const QString& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // The colour rule selects by object name, so it takes effect through the name set above.
    label->setStyleSheet(QStringLiteral("QWidget#%1{color:%2;}").arg(name, colour));
    return label;
}

QPushButton* pageButton(QWidget* parent, const QString& name, const QString& picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border-image:url(:/images/student/attendClass/%1)}")
            .arg(picture));
    return button;
}

// A page number keeps the middle of its box, which grows to the line of its font: the boxes are
// lower than the CJK face's line, which would cut the digits at the bottom.
void placeNumberLabel(QLabel* label, const QRect& box)
{
    // With a box at y 100, 35 high, and a font line of 53, the middle is 117 and the label runs
    // from 117 - 26 = 91 with height 53.
    const int height = std::max(box.height(), label->fontMetrics().height());
    label->setGeometry(box.x(), box.center().y() - height / 2, box.width(), height);
}

QFont pageNumberFont(float pixelSize, bool bold)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Qt accepts only pixel sizes above zero; at a tiny scale 32 * 0.02 would truncate to 0, so 1
    // is the floor.
    font.setPixelSize(qMax(1, int(pixelSize)));
    font.setBold(bold);
    return font;
}
} // namespace

LuStudentNoticeClassDetailWidget::LuStudentNoticeClassDetailWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassDetailWidget"));
    setBaseSize(1345, 1020);
    m_titleBar = new LuNTitleWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setTitleType(0);
    m_titleBar->setTitle(QStringLiteral("课程详情"), 30, QColor(32, 200, 242));
    m_previousButton = pageButton(this, QStringLiteral("previousButton"), QStringLiteral("previousPage.png"));
    m_nextButton = pageButton(this, QStringLiteral("nextButton"), QStringLiteral("nextPage.png"));
    m_pager = new LuCoursePartDetailWidgetView(this);
    // The page buttons reach over the pager's edges; they stay above its cards so that the whole
    // button shows and takes clicks.
    m_previousButton->raise();
    m_nextButton->raise();
    m_currentIndexLabel = numberLabel(this, QStringLiteral("mCurrentIndexPageNumLabel"), QStringLiteral("#FF20C8F2"));
    m_slashLabel = numberLabel(this, QStringLiteral("mPageNumSlashLabel"), QStringLiteral("#FFFACB31"));
    m_totalLabel = numberLabel(this, QStringLiteral("mTotalIndexPageNumLabel"), QStringLiteral("#FF20C8F2"));
    // Reads the pager and writes all three labels, so it has to come after their creation.
    updatePageNumber();

    connect(
        m_titleBar, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentNoticeClassDetailWidget::sigBackButtonClicked);
    connect(
        m_previousButton, &QPushButton::clicked, this, &LuStudentNoticeClassDetailWidget::previousPageButtonClicekd);
    connect(m_nextButton, &QPushButton::clicked, this, &LuStudentNoticeClassDetailWidget::nextPageButtonClicked);
    connect(LuStudentNoticeController::instance(), &LuStudentNoticeController::sigGetCoursePartDetailListFinished, this,
        &LuStudentNoticeClassDetailWidget::getCoursePartDetailListFinished);
}

void LuStudentNoticeClassDetailWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    // Vertical places are measured from the middle of the page, which keeps the group centred when
    // the height does not follow the scale. At scale 1 and height 1020 the title bar starts at 510
    // - 436 = 74.
    const int half = height() / 2;
    m_titleBar->setGeometry(int(61 * s), half - int(436 * s), int(943 * s), int(80 * s));
    m_pager->setGeometry(int(61 * s), half - int(329 * s), int(943 * s), int(728 * s));
    // Each font is set before its label is placed, because placeNumberLabel takes the line height
    // from the label's current font.
    m_currentIndexLabel->setFont(pageNumberFont(40 * s, true));
    placeNumberLabel(m_currentIndexLabel, QRect(int(474 * s), half + int(445 * s), int(25 * s), int(35 * s)));
    m_slashLabel->setFont(pageNumberFont(48 * s, false));
    // The slash and the total are each placed from the right edge of the label before them: at
    // scale 1 the slash starts at 474 + 25 + 14 = 513 and the total at 513 + 22 + 6 = 541.
    placeNumberLabel(m_slashLabel,
        QRect(m_currentIndexLabel->x() + m_currentIndexLabel->width() + int(14 * s), half + int(439 * s), int(22 * s),
            int(45 * s)));
    m_totalLabel->setFont(pageNumberFont(32 * s, false));
    placeNumberLabel(m_totalLabel,
        QRect(m_slashLabel->x() + m_slashLabel->width() + int(6 * s), half + int(454 * s), int(36 * s), int(25 * s)));
    m_previousButton->setGeometry(m_pager->x() - int(58 * s), half - int(41 * s), int(80 * s), int(194 * s));
    m_nextButton->setGeometry(
        m_pager->x() + m_pager->width() - int(23 * s), half - int(41 * s), int(80 * s), int(194 * s));
}

void LuStudentNoticeClassDetailWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every show, so the pager follows the stored index and not the page it was last left
    // on.
    m_pager->showIndex(LuStudentDataManager::instance()->noticeSelectedIndex());
    updatePageButtons();
    updatePageNumber();
}

void LuStudentNoticeClassDetailWidget::previousPageButtonClicekd()
{
    m_pager->showPrevious();
    updatePageButtons();
    updatePageNumber();
}

void LuStudentNoticeClassDetailWidget::nextPageButtonClicked()
{
    m_pager->showNext();
    updatePageButtons();
    updatePageNumber();
}

// A failed load leaves the cards, the buttons and the number as they were.
void LuStudentNoticeClassDetailWidget::getCoursePartDetailListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    m_pager->setCoursePartDetailInfoList(LuStudentDataManager::instance()->coursePartDetailInfoList());
    updatePageButtons();
    // A shorter list may have moved the pager back to its first lesson.
    updatePageNumber();
}

void LuStudentNoticeClassDetailWidget::updatePageButtons()
{
    // Only the yes or no answer is used here: a button is hidden while the pager finds no unlocked
    // lesson in its direction.
    m_nextButton->setVisible(m_pager->findNextUnlocked(nullptr));
    m_previousButton->setVisible(m_pager->findPreviousUnlocked(nullptr));
}

void LuStudentNoticeClassDetailWidget::updatePageNumber()
{
    // The pager counts from 0 and the label from 1, so index 2 of 5 reads "3 / 5"; an empty pager
    // reads "0 / 0".
    m_currentIndexLabel->setText(QString::number(m_pager->count() > 0 ? m_pager->currentIndex() + 1 : 0));
    m_slashLabel->setText(QStringLiteral("/"));
    m_totalLabel->setText(QString::number(m_pager->count()));
}
