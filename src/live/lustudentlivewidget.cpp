/*
 * Builds the live-class screen, registers its video tiles and courseware view with the
 * LuStudentDataManager store, and places everything anew on each resize. The store's pointers are
 * withdrawn in the destructor, while the child widgets still exist. A successful courseware load
 * leads to the controller's passInformation, and the controller's network level goes on to the
 * title bar. The back button asks a question that the controller's classLeft signal can close, and
 * only a confirmed answer changes the page and calls quit().
 */
#include "live/lustudentlivewidget.h"

#include <QWebChannel>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "live/lucoursewidget.h"
#include "live/lunlivetitlewidget.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentvideowidget.h"
#include "web/lustudentwebroadcastdelegate.h"
#include "live/luteachervideowidget.h"
#include "web/luwebchannelbridge.h"
#include "web/luwebengineview.h"
#include "web/luwebpage.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

namespace {
// The width fits exactly this many: resizeEvent puts the tiles 329 apart, so the fourth starts at
// 987 and ends at 1303 of the 1306 design pixels.
constexpr int StudentTileCount = 4;
}

LuStudentLiveWidget::LuStudentLiveWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentLiveWidget"));
    setBaseSize(1306, 1020);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background:rgb(217,244,255);"));
    LuStudentDataManager* store = LuStudentDataManager::instance();

    m_titleWidget = new LuNLiveTitleWidget(this);
    m_titleWidget->setBaseSize(1306, 58);

    m_teacherVideoWidget = new LuTeacherVideoWidget(this);
    store->setTeacherVideoWidget(m_teacherVideoWidget);

    for (int i = 0; i < StudentTileCount; ++i) {
        auto* tile = new LuStudentVideoWidget(this);
        tile->setObjectName(QStringLiteral("LuStudentVideoWidget%1").arg(i));
        // The position in this list is the seat from left to right, as resizeEvent derives each
        // tile's x from the index.
        m_studentVideoWidgets.append(tile);
    }
    store->setStudentVideoWidgets(m_studentVideoWidgets);

    m_courseWidget = new LuCourseWidget(this);
    m_courseWidget->webView()->addPromptDelegate(new LuStudentWEBroadcastDelegate);

    // A sibling of the courseware panel and not its child: a click the mask leaves unhandled goes
    // on to this screen, not to the web page beneath.
    m_clickMask = new QWidget(this);
    m_clickMask->setObjectName(QStringLiteral("coursewareClickMask"));
    m_clickMask->setStyleSheet(QStringLiteral("QWidget{background:rgba(255,255,255,0.1)}"));
    m_clickMask->hide();

    auto* channel = new QWebChannel(this);
    m_bridge = new LuWebChannelBridge(m_courseWidget);
    // Page scripts find the object under this name in the channel's objects, so a rename here has
    // to be made in the courseware as well.
    channel->registerObject(QStringLiteral("LuWebChannelBridge"), m_bridge);
    // The channel belongs to the page, not to the view: another page set on the view later would
    // need the channel again.
    m_courseWidget->webView()->page()->setWebChannel(channel);

    store->setCourseWebView(m_courseWidget->webView());

    connect(m_titleWidget, &LuNLiveTitleWidget::backButtonClicked, this, &LuStudentLiveWidget::titleBackButtonClicked);
    connect(LuStudentLiveController::instance(), &LuStudentLiveController::currentNetworkQuality, this,
        &LuStudentLiveWidget::setTitleNetworkQuality);
    connect(
        m_courseWidget->webView(), &QWebEngineView::loadFinished, this, &LuStudentLiveWidget::coursewareLoadFinished);
}

LuStudentLiveWidget::~LuStudentLiveWidget()
{
    // The store keeps plain pointers to the screen's tiles and view: they go with the screen.
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Each entry is cleared only while it is still this screen's own, so that a screen registered
    // in the meantime keeps its entries.
    if (store->courseWebView() == m_courseWidget->webView())
        store->setCourseWebView(nullptr);
    if (store->teacherVideoWidget() == m_teacherVideoWidget)
        store->setTeacherVideoWidget(nullptr);
    if (store->studentVideoWidgets() == m_studentVideoWidgets)
        store->setStudentVideoWidgets({});
}

void LuStudentLiveWidget::setCoursewareClickable(bool clickable)
{
    m_clickMask->setVisible(!clickable);
    // Raised on each show, because a sibling raised since the last time would otherwise lie above
    // the mask and take the clicks.
    if (!clickable)
        m_clickMask->raise();
}

void LuStudentLiveWidget::coursewareLoadFinished(bool ok)
{
    // After a failed load the class state is not sent; the slot only logs and waits for the next
    // loadFinished.
    if (!ok) {
        qWarning() << "coursewareLoadFinished！";
        return;
    }
    // The blank page that replaces the courseware of a class left has nothing to be told.
    if (m_courseWidget->webView()->url() == QUrl(QStringLiteral("about:blank")))
        return;
    LuStudentLiveController::instance()->passInformation(m_courseWidget->webView());
}

void LuStudentLiveWidget::setTitleNetworkQuality(int level)
{
    m_titleWidget->setNetworkQuality(level);
}

void LuStudentLiveWidget::titleBackButtonClicked()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    // Class time, duration and the teacher's presence are read before the question opens; changes
    // while it is open do not alter its wording.
    const int t = store->classTime();
    const int d = store->currentCourseBriefInfo().duration;
    const bool teacherOnline = store->webSocketLoginData().teacher.online;

    LuMainWindow* window = LuMainWindow::instance();
    window->setShade(true);
    // The question is about the class on the screen: when the class ends meanwhile (the teacher ends
    // it, the connection is given up), it closes unanswered.
    LuStudentLiveController* live = LuStudentLiveController::instance();
    bool confirmed = false;
    // With a duration of 2400, a class time of 1200 gives the "class is not over yet" question;
    // 2500 gives it only while the teacher is online. A negative class time gives the plain
    // question even with the teacher online.
    if (t >= 0 && (t <= d || teacherOnline))
        confirmed = LuMessageBox::showQuestionUntil(QStringLiteral("还没下课哦,确定要离开教室吗?"),
            QStringLiteral("离开"), QStringLiteral("留下"), live, &LuStudentLiveController::classLeft);
    else
        confirmed = LuMessageBox::showQuestionUntil(QStringLiteral("是否退出教室?"), QStringLiteral("是"),
            QStringLiteral("否"), live, &LuStudentLiveController::classLeft);
    if (confirmed) {
        window->setCurrentPage(1);
        LuStudentLiveController::instance()->quit();
    }
    // Reached whether the question was confirmed or not, so the shade set above is lifted on both
    // paths.
    window->setShade(false);
}

void LuStudentLiveWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_titleWidget->setGeometry(scaled(0), scaled(27), scaled(1307), scaled(58));
    m_courseWidget->setGeometry(scaled(0), scaled(125), scaled(871), scaled(507));
    // The same rectangle as the courseware panel's; the two must change together, or part of the
    // page stays clickable under the mask.
    m_clickMask->setGeometry(scaled(0), scaled(125), scaled(871), scaled(507));
    m_teacherVideoWidget->setGeometry(scaled(892), scaled(125), scaled(408), scaled(507));
    // Tiles hang from the bottom edge: at scale 1 and height 1020 their top is at 672 and 29
    // pixels stay free below. A window taller than the design's proportions gains its extra space
    // above the tiles.
    for (int i = 0; i < m_studentVideoWidgets.size(); ++i)
        m_studentVideoWidgets.at(i)->setGeometry(
            scaled(float(i * 329)), int(float(height()) - 348 * m_scale), scaled(316), scaled(319));
}
