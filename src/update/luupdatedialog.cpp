/*
 * Runs the update offer as a small state machine over three pages, with the button clicks as its
 * transitions. Updating moves from detail to download and starts the download; closing there leads
 * to the abandon page, which goes back to detail or to download. Closing on another page, or
 * choosing later, rejects the dialog. The download page's downloadSucceeded() flag is the shared
 * state: once it is set, updating or continuing accepts the dialog instead of showing the download
 * again.
 */
#include "update/luupdatedialog.h"

#include <algorithm>

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

#include "update/lutextlistwidget.h"
#include "update/luupdatedetailwidget.h"
#include "update/luupdatedownloadwidget.h"
#include "update/luupdatehintwidget.h"
#include "app/luversionmanagecontroller.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lunwidget.h"
#include "widgets/lupixmaplibrary.h"

LuUpdateDialog::LuUpdateDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LuUpdateDialog"));
    // Without a frame there is no title bar to drag, so the mouse handlers below move the dialog.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Needed for the strip above the body and for its rounded corners, which paintEvent leaves
    // unpainted and which would otherwise show a background.
    setAttribute(Qt::WA_TranslucentBackground);
    setBaseSize(550, 551);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image: url(:/images/common/TK_cancel icon_normal.png);}"));

    m_figureLabel = new QLabel(this);
    m_figureLabel->setObjectName(QStringLiteral("figureLabel"));

    m_pageStack = new QStackedWidget(this);
    m_pageStack->setObjectName(QStringLiteral("pageStack"));
    m_detailWidget = new LuUpdateDetailWidget(m_pageStack);
    m_downloadWidget = new LuUpdateDownloadWidget(m_pageStack);
    m_abandonWidget = new LuUpdateHintWidget(m_pageStack);
    // The stack indexes differ from the Page numbers: download is index 1 here but DownloadPage is
    // 2. Pages are therefore selected and compared by widget, not by index.
    m_pageStack->addWidget(m_detailWidget);
    m_pageStack->addWidget(m_downloadWidget);
    m_pageStack->addWidget(m_abandonWidget);
    m_pageStack->setCurrentWidget(m_detailWidget);

    connect(m_closeButton, &QPushButton::clicked, this, &LuUpdateDialog::closeClicked);
    connect(m_detailWidget->laterButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_detailWidget->updateButton(), &QPushButton::clicked, this, &LuUpdateDialog::updateClicked);
    // Confirming only goes back to the detail page; no call here ends the download.
    connect(m_abandonWidget->confirmButton(), &QPushButton::clicked, this, [this] { setCurrentPage(DetailPage); });
    connect(m_abandonWidget->cancelButton(), &QPushButton::clicked, this, &LuUpdateDialog::continueClicked);
}

void LuUpdateDialog::setVersionData(const VersionData& data)
{
    m_versionData = data;
    setForceUpdate(data.forceUpdate);
    setVersion(data.buildVersion);
    setRemark(data.remark);
}

void LuUpdateDialog::setForceUpdate(bool on)
{
    m_forceUpdate = on;
    m_detailWidget->setForceUpdate(on);
}

void LuUpdateDialog::setVersion(const QString& text)
{
    m_version = text;
    m_detailWidget->setVersion(text);
    m_downloadWidget->setVersion(text);
}

void LuUpdateDialog::setRemark(const QString& text)
{
    m_remark = text;
    // "a\n\nb" becomes "a", "" and "b"; both lists get the same three parts.
    const QStringList paragraphs = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    m_detailWidget->textList()->setTextList(paragraphs);
    m_downloadWidget->textList()->setTextList(paragraphs);
}

void LuUpdateDialog::setEnglishTexts()
{
    m_detailWidget->updateButton()->setText(QStringLiteral("Update now"));
    m_detailWidget->laterButton()->setText(QStringLiteral("Later"));
    m_detailWidget->setTitle(QStringLiteral("Latest version"));
    m_downloadWidget->setTitle(QStringLiteral("Latest version"));
}

void LuUpdateDialog::setCurrentPage(int page)
{
    switch (page) {
    case DetailPage:
        m_pageStack->setCurrentWidget(m_detailWidget);
        break;
    case AbandonPage:
        m_pageStack->setCurrentWidget(m_abandonWidget);
        break;
    case DownloadPage:
        m_pageStack->setCurrentWidget(m_downloadWidget);
        break;
    default:
        break;
    }
}

int LuUpdateDialog::currentPage() const
{
    QWidget* current = m_pageStack->currentWidget();
    // The detail page is what remains when neither of the other two is current.
    if (current == m_abandonWidget)
        return AbandonPage;
    if (current == m_downloadWidget)
        return DownloadPage;
    return DetailPage;
}

void LuUpdateDialog::closeClicked()
{
    if (m_pageStack->currentWidget() != m_downloadWidget) {
        reject();
        return;
    }
    // Emitted before the page changes, so a directly connected slot still finds the download page
    // current.
    emit downloadStop();
    setCurrentPage(AbandonPage);
}

void LuUpdateDialog::updateClicked()
{
    // The download may have finished after the student went back to the detail page; then the
    // dialog ends at once and nothing is fetched again.
    if (m_downloadWidget->downloadSucceeded()) {
        accept();
        return;
    }
    setCurrentPage(DownloadPage);
    LuVersionManageController::instance()->startDownload();
}

void LuUpdateDialog::continueClicked()
{
    // The download went on behind the question and may be complete by now. If not, only the page
    // changes; startDownload() is not called a second time.
    if (m_downloadWidget->downloadSucceeded()) {
        accept();
        return;
    }
    setCurrentPage(DownloadPage);
}

void LuUpdateDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Keeps the grabbed point under the cursor: pressed at (100, 50) in the dialog, a cursor
        // at (400, 300) on the screen moves the dialog to (300, 250).
        m_dragOffset = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void LuUpdateDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void LuUpdateDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with only another button held leave the flag false and the dialog in place.
    if (m_dragging)
        move(QCursor::pos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void LuUpdateDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 251, 255));
    // The body spans 107 to 107 + 444 = 551, the bottom edge of the design. The corner radius of
    // 16 is not scaled.
    painter.drawRoundedRect(QRectF(0, 107.0 * double(m_scale), width(), 444.0 * double(m_scale)), 16, 16);
}

void LuUpdateDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_xScale = LuNWidget::desktopXScale();
    m_yScale = LuNWidget::desktopYScale();
    // The smaller factor serves both directions, which keeps the proportions.
    m_scale = std::min(m_xScale, m_yScale);

    m_figureLabel->setGeometry(scaled(163), 0, scaled(252), scaled(252));
    m_figureLabel->setPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/Figure.png"))
                                 .scaled(scaled(252), scaled(252), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Overrides whatever size was asked for with the scaled design size, 275 x 275 at scale 0.5.
    // This raises a further resize event only if the size differs, so the recursion ends.
    resize(scaled(550), scaled(551));
    // Reads width() and height() and so must follow resize(). The height is 551 - 252 = 299 design
    // pixels, the design height of the pages.
    m_pageStack->setGeometry(0, scaled(243), width(), int(float(height()) - 252 * m_scale));
    m_closeButton->resize(scaled(28), scaled(28));
    m_closeButton->move(scaled(477), scaled(153));
}
