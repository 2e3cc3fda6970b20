/*
 * Paints the download progress below the same title, version and notes arrangement as the detail
 * page. The progress setters store a value and a line of text and request a repaint, and
 * paintEvent draws the bar and the line from them. The success flag is not painted; LuUpdateDialog
 * reads it to decide whether going on accepts the dialog.
 */
#include "app/luupdatedownloadwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/lutextlistwidget.h"

LuUpdateDownloadWidget::LuUpdateDownloadWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuUpdateDownloadWidget"));
    setBaseSize(550, 299);
    setStyleSheet(QStringLiteral("background:transparent;"));

    notesList = new LuTextListWidget(this);
    notesList->setObjectName(QStringLiteral("notesList"));

    notesScrollArea = new QScrollArea(this);
    notesScrollArea->setObjectName(QStringLiteral("notesScrollArea"));
    notesScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));
    notesScrollArea->setWidget(notesList);
    // paintEvent sizes the list, so the scroll area must not fit it to the viewport.
    notesScrollArea->setWidgetResizable(false);
    notesScrollArea->setFrameShape(QFrame::NoFrame);
    notesScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    title = QStringLiteral("更新版本");
    setProgress(0);
}

void LuUpdateDownloadWidget::setTitle(const QString& text)
{
    title = text;
}

void LuUpdateDownloadWidget::setVersion(const QString& text)
{
    version = text;
}

void LuUpdateDownloadWidget::setProgress(int percent)
{
    progressValue = percent;
    // A value of 45 gives "正在下载45%" and replaces a text put in by setProgressText.
    progressText = QStringLiteral("正在下载") + QString::number(percent) + QStringLiteral("%");
    update();
}

void LuUpdateDownloadWidget::setProgressText(const QString& text)
{
    // Changes the line under the bar and leaves the bar as it is; the next setProgress writes its
    // own text over it.
    progressText = text;
    update();
}

void LuUpdateDownloadWidget::setDownloadSucceeded(bool ok)
{
    succeeded = ok;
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
    const float s = scale;

    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(scaled(45), 0, int(w - 45 * s), scaled(24)), Qt::AlignLeft | Qt::AlignVCenter, title);

    painter.setPen(QColor(87, 165, 231));
    const int titleWidth = QFontMetrics(font).boundingRect(title).width();
    const int x = int(60 * s + float(titleWidth));
    painter.drawText(
        QRect(x, 0, int(w - 45 * s), scaled(25)), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("v%1").arg(version));

    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(0, scaled(255), width(), scaled(30)), Qt::AlignCenter, progressText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(227, 227, 227));
    painter.drawRoundedRect(QRectF(78 * s, 220 * s, 400 * s, 12 * s), 6, 6);
    // The trough is 400 design pixels wide, so 45 percent fills 180, and the scale is applied when
    // the rectangle is built. The value is not clamped here or in setProgress, so callers keep it
    // within 0 to 100 for the fill to stay inside the trough.
    const int fill = int(progressValue * 400.0 / 100);
    painter.setBrush(QColor(254, 187, 68));
    painter.drawRoundedRect(QRectF(78 * s, 220 * s, float(fill) * s, 12 * s), 6, 6);

    // The list's design size is read again at each painting, so the scroll range follows changed
    // notes without a resize of the page.
    const QSize design = notesList->baseSize();
    notesScrollArea->widget()->resize(int(float(design.width()) * s), int(float(design.height()) * s));
}

void LuUpdateDownloadWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    notesScrollArea->setGeometry(scaled(45), scaled(30), scaled(455), scaled(170));
}
