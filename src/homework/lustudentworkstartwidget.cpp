/*
 * Fills a cover card from the stored homework record and passes the start click on to the
 * after-class controller. The controller's signal only tells that the record was fetched, so the
 * data must be in the store before it is sent.
 */
#include "homework/lustudentworkstartwidget.h"

#include <QLabel>

#include "homework/lustudentafterclasscontroller.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luchartletbutton.h"

LuStudentWorkStartWidget::LuStudentWorkStartWidget(QWidget* parent)
    : LuWorkCoverWidget(QStringLiteral("开始"), QRect(143, 27, 73, 37), parent)
{
    setObjectName(QStringLiteral("LuStudentWorkStartWidget"));
    m_captionLabel->setText(QStringLiteral("本期作业:"));
    connect(m_button, &LuChartletButton::clicked, this, &LuStudentWorkStartWidget::startButtonClicked);
    connect(LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getHomeworkDetailFinished, this,
        &LuStudentWorkStartWidget::getHomeworkDetailFinished);
}

void LuStudentWorkStartWidget::startButtonClicked()
{
    LuStudentAfterClassController::instance()->startHomework();
}

// After a failed fetch the card keeps the picture and title it already shows.
void LuStudentWorkStartWidget::getHomeworkDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuCourseHomeworkInfo homework = LuStudentDataManager::instance()->afterClassCourseHomeworkInfo();
    setImageUrl(homework.courseDetailCoverHPhoto);
    // The two names are joined directly, with no separator added.
    setTitle(homework.courseDetailCnName + homework.courseDetailEnName);
    update();
}
