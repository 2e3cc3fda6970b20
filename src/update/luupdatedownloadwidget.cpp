/*
 * Shows the state of a download that is driven from outside. The progress setters store a value or
 * a caption and request a repaint, while title and version wait for the next painting. paintEvent
 * draws the texts and the bar, then fits the notes list to its line count. The success flag is not
 * drawn; it is kept for the dialog, which reads it to decide whether it can finish.
 */
#include "update/luupdatedownloadwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "update/lutextlistwidget.h"

LuUpdateDownloadWidget::LuUpdateDownloadWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateDownloadWidget"));
    setBaseSize(550, 299);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_notesList = new LuTextListWidget(this);
    m_notesList->setObjectName(QStringLiteral("notesList"));

    m_notesScrollArea = new QScrollArea(this);
    m_notesScrollArea->setObjectName(QStringLiteral("notesScrollArea"));
    m_notesScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));
    // The scroll area takes over ownership of the list; its size stays under the control of
    // paintEvent because resizing by the scroll area is off.
    m_notesScrollArea->setWidget(m_notesList);
    m_notesScrollArea->setWidgetResizable(false);
    m_notesScrollArea->setFrameShape(QFrame::NoFrame);
    m_notesScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_title = QStringLiteral("更新版本");
    // Gives the caption its first text, "正在下载0%", so it is not blank before progress arrives.
    setProgress(0);
}

void LuUpdateDownloadWidget::setTitle(const QString& text)
{
    m_title = text;
}

void LuUpdateDownloadWidget::setVersion(const QString& text)
{
    m_version = text;
}

void LuUpdateDownloadWidget::setProgress(int percent)
{
    m_progressValue = percent;
    // Replaces a caption given to setProgressText(), so a special text has to be set after the
    // last setProgress() call.
    m_progressText = QStringLiteral("正在下载") + QString::number(percent) + QStringLiteral("%");
    update();
}

void LuUpdateDownloadWidget::setProgressText(const QString& text)
{
    m_progressText = text;
    update();
}

void LuUpdateDownloadWidget::setDownloadSucceeded(bool ok)
{
    // No repaint, since nothing painted depends on the flag.
    m_succeeded = ok;
}

void LuUpdateDownloadWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    painter.setFont(font);
    const float w = float(width());
    const float s = m_scale;

    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(scaled(45), 0, int(w - 45 * s), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setPen(QColor(87, 165, 231));
    const int titleWidth = QFontMetrics(font).boundingRect(m_title).width();
    // Only the 60 is scaled; the title was already measured in the scaled font.
    const int x = int(60 * s + float(titleWidth));
    painter.drawText(QRect(x, 0, int(w - 45 * s), scaled(25)), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("v%1").arg(m_version));

    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(0, scaled(255), width(), scaled(30)), Qt::AlignCenter, m_progressText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(227, 227, 227));
    painter.drawRoundedRect(QRectF(78 * s, 220 * s, 400 * s, 12 * s), 6, 6);
    // 35 percent gives 35 * 400.0 / 100 = 140 of the 400 design pixels. The orange part is painted
    // after the grey track because it lies on top of it.
    const int fill = int(m_progressValue * 400.0 / 100);
    painter.setBrush(QColor(254, 187, 68));
    painter.drawRoundedRect(QRectF(78 * s, 220 * s, float(fill) * s, 12 * s), 6, 6);

    const QSize design = m_notesList->baseSize();
    // The list does not resize itself. Its design height dates from its last painting, so new
    // notes get their full scroll range at a later repaint of this page.
    m_notesScrollArea->widget()->resize(int(float(design.width()) * s), int(float(design.height()) * s));
}

void LuUpdateDownloadWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_notesScrollArea->setGeometry(scaled(45), scaled(30), scaled(455), scaled(170));
}
