/*
 * Draws three tabs side by side and tells its listeners which one is current. A release, a show
 * and setCurrentType all go the same way: set m_currentType, emit the signal, ask for a repaint;
 * paintEvent then colours the title and places the underline by that number.
 */
#include "mine/lucoursedetailtitlewidget.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

LuCourseDetailTitleWidget::LuCourseDetailTitleWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuCourseDetailTitleWidget"));
    setBaseSize(943, 80);
    setUseDesktopScale(false);
}

// The type must be 0 to 2: it is not checked, and the underline's place is worked out from it.
void LuCourseDetailTitleWidget::setCurrentType(int type)
{
    m_currentType = type;
    emit sigDetailTypeClicked(CourseDetailTypeEnum(type));
    update();
}

int LuCourseDetailTitleWidget::typeAt(double x, double width, int current)
{
    // Without else, the later match wins: at width 900, x = 300 meets the first two tests and ends
    // as the preview tab.
    int type = current;
    if (x >= 0 && x <= width / 3)
        type = CourseDetailPerformance;
    if (x >= width / 3 && x <= 2 * width / 3)
        type = CourseDetailPreview;
    if (x >= 2 * width / 3 && x <= width)
        type = CourseDetailHomework;
    return type;
}

// Overrides a setCurrentType made before the show, so a caller who wants another tab has to set it
// afterwards.
void LuCourseDetailTitleWidget::showEvent(QShowEvent* event)
{
    LuNRoundRectWidget::showEvent(event);
    m_currentType = CourseDetailPerformance;
    emit sigDetailTypeClicked(CourseDetailPerformance);
    update();
}

void LuCourseDetailTitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_currentType = typeAt(event->localPos().x(), width(), m_currentType);
    emit sigDetailTypeClicked(CourseDetailTypeEnum(m_currentType));
    update();
}

void LuCourseDetailTitleWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    const QColor highlight(255, 185, 65);
    const QColor gray(92, 98, 117);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setPixelSize(std::max(1, int(30 * s)));
    painter.setFont(font);
    const QString titles[] = { QStringLiteral("综合表现"), QStringLiteral("预习资料"), QStringLiteral("课后作业") };
    const int xs[] = { 93, 409, 720 };
    for (int i = 0; i < 3; ++i) {
        painter.setPen(i == m_currentType ? highlight : gray);
        painter.drawText(
            QRect(int(xs[i] * s), int(25 * s), int(130 * s), int(33 * s)), Qt::AlignLeft | Qt::AlignVCenter, titles[i]);
    }
    painter.setPen(gray);
    painter.drawLine(int(314 * s), int(21 * s), int(314 * s), int(65 * s));
    painter.drawLine(int(629 * s), int(21 * s), int(629 * s), int(65 * s));
    // The line moves by 315 grid units a tab: from 65 to 251 for type 0, from 380 to 566 for type
    // 1. The pen's 8 is not multiplied by the scale.
    painter.setPen(QPen(highlight, 8));
    painter.drawLine(
        int((m_currentType * 315 + 65) * s), int(80 * s), int((m_currentType * 315 + 251) * s), int(80 * s));
}
