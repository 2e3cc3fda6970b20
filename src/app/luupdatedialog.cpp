/*
 * Runs the update prompt as a frameless dialog with three stacked pages. Updating from the detail
 * page opens the download page and starts the version controller; closing during the download
 * signals a stop and asks on the abandon page, whose buttons lead back to the detail or the
 * download page. The dialog is accepted when the user goes on while the download page's success
 * flag is set, and rejected by the later button or by closing on another page.
 */
#include "app/luupdatedialog.h"

#include <algorithm>

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

#include "app/lutextlistwidget.h"
#include "app/luupdatedetailwidget.h"
#include "app/luupdatedownloadwidget.h"
#include "app/luupdatehintwidget.h"
#include "app/luversionmanagecontroller.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lunwidget.h"

LuUpdateDialog::LuUpdateDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LuUpdateDialog"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setBaseSize(550, 551);

    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image: url(:/images/common/TK_cancel icon_normal.png);}"));

    figureLabel = new QLabel(this);
    figureLabel->setObjectName(QStringLiteral("figureLabel"));

    pageStack = new QStackedWidget(this);
    pageStack->setObjectName(QStringLiteral("pageStack"));
    detailWidget = new LuUpdateDetailWidget(pageStack);
    downloadWidget = new LuUpdateDownloadWidget(pageStack);
    abandonWidget = new LuUpdateHintWidget(pageStack);
    pageStack->addWidget(detailWidget);
    pageStack->addWidget(downloadWidget);
    pageStack->addWidget(abandonWidget);
    pageStack->setCurrentWidget(detailWidget);

    connect(closeButton, &QPushButton::clicked, this, &LuUpdateDialog::closeClicked);
    connect(detailWidget->laterButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(detailWidget->updateButton(), &QPushButton::clicked, this, &LuUpdateDialog::updateClicked);
    connect(abandonWidget->confirmButton(), &QPushButton::clicked, this, [this] { setCurrentPage(DetailPage); });
    connect(abandonWidget->cancelButton(), &QPushButton::clicked, this, &LuUpdateDialog::continueClicked);
}

void LuUpdateDialog::setVersionData(const VersionData& data)
{
    versionData = data;
    setForceUpdate(data.forceUpdate);
    setVersion(data.buildVersion);
    setRemark(data.remark);
}

void LuUpdateDialog::setForceUpdate(bool on)
{
    forceUpdate = on;
    detailWidget->setForceUpdate(on);
}

void LuUpdateDialog::setVersion(const QString& text)
{
    version = text;
    detailWidget->setVersion(text);
    downloadWidget->setVersion(text);
}

void LuUpdateDialog::setRemark(const QString& text)
{
    remark = text;
    // Empty parts are kept so that blank lines between paragraphs survive: two paragraphs with a
    // blank line between them give three entries, and an empty remark gives one empty entry.
    const QStringList paragraphs = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    detailWidget->textList()->setTextList(paragraphs);
    downloadWidget->textList()->setTextList(paragraphs);
}

void LuUpdateDialog::setEnglishTexts()
{
    detailWidget->updateButton()->setText(QStringLiteral("Update now"));
    detailWidget->laterButton()->setText(QStringLiteral("Later"));
    detailWidget->setTitle(QStringLiteral("Latest version"));
    downloadWidget->setTitle(QStringLiteral("Latest version"));
}

void LuUpdateDialog::setCurrentPage(int page)
{
    switch (page) {
    case DetailPage:
        pageStack->setCurrentWidget(detailWidget);
        break;
    case AbandonPage:
        pageStack->setCurrentWidget(abandonWidget);
        break;
    case DownloadPage:
        pageStack->setCurrentWidget(downloadWidget);
        break;
    default:
        break;
    }
}

int LuUpdateDialog::currentPage() const
{
    QWidget* current = pageStack->currentWidget();
    if (current == abandonWidget)
        return AbandonPage;
    if (current == downloadWidget)
        return DownloadPage;
    return DetailPage;
}

void LuUpdateDialog::closeClicked()
{
    if (pageStack->currentWidget() != downloadWidget) {
        reject();
        return;
    }
    // Sent before the page changes, so directly connected receivers run while the download page is
    // still current.
    emit downloadStop();
    setCurrentPage(AbandonPage);
}

void LuUpdateDialog::updateClicked()
{
    // A download that has already succeeded is not started again; the dialog ends at once.
    if (downloadWidget->downloadSucceeded()) {
        accept();
        return;
    }
    // The page changes first, so the download page is already current when the controller starts.
    setCurrentPage(DownloadPage);
    LuVersionManageController::instance()->startDownload();
}

void LuUpdateDialog::continueClicked()
{
    if (downloadWidget->downloadSucceeded()) {
        accept();
        return;
    }
    setCurrentPage(DownloadPage);
}

void LuUpdateDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // The grabbed point within the dialog. mouseMoveEvent subtracts it from the cursor's
        // screen position to keep that point under the cursor: pressed at (100, 120), a cursor at
        // (600, 500) puts the dialog's corner at (500, 380).
        dragOffset = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void LuUpdateDialog::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void LuUpdateDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        move(QCursor::pos() - dragOffset);
    QWidget::mouseMoveEvent(event);
}

void LuUpdateDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 251, 255));
    // The panel starts 107 design pixels down and ends at 551, the full height. The strip above it
    // stays transparent, so the figure rises over the panel's upper edge.
    painter.drawRoundedRect(QRectF(0, 107.0 * double(scale), width(), 444.0 * double(scale)), 16, 16);
}

void LuUpdateDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    xScale = LuNWidget::desktopXScale();
    yScale = LuNWidget::desktopYScale();
    // The smaller factor keeps the proportions and the fit in both directions: 0.8 and 0.7 give
    // 0.7.
    scale = std::min(xScale, yScale);

    figureLabel->setGeometry(scaled(163), 0, scaled(252), scaled(252));
    figureLabel->setPixmap(QPixmap(QStringLiteral(":/images/common/Figure.png"))
                               .scaled(scaled(252), scaled(252), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Replaces whatever size was asked for by the scaled design size. The nested resize event this
    // may cause ends there, because resizing to the current size sends no other. The page stack is
    // placed afterwards, since it reads the new width and height.
    resize(scaled(550), scaled(551));
    // At scale 1 the height is 551 - 252 = 299, the design height of the detail and download
    // pages.
    pageStack->setGeometry(0, scaled(243), width(), int(float(height()) - 252 * scale));
    closeButton->resize(scaled(28), scaled(28));
    closeButton->move(scaled(477), scaled(153));
}
