/*
 * Turns each JSON message of the courseware page into one action, chosen by its tag, after reading
 * its members with defaults and limits. Actions draw on the shared animation overlay, placed from
 * the courseware view's current position, and reach the room through the live controller, the room
 * data and the classroom socket. Steps that must wait for an animation or a count-down hang on one
 * context object, which is replaced when a class is left, so that nothing pending reaches the next
 * class. The volume monitor is a separate repeating timer with its own counters.
 */
#include "web/luwebchannelbridgecontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

#include "app/lumainwindow.h"
#include "live/luanimationwidget.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "live/lustudentvideowidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "web/luwebengineview.h"
#include "connection/luwebsokctawardbroadcastmessage.h"
#include "connection/luwebsokctjschoicemessage.h"
#include "connection/luwebsokctstageindexmessage.h"
#include "core/lulogger.h"
#include "engine/lusoundeffect.h"
#include "core/lustudentsettings.h"
#include "model/lustudentdatamanager.h"
#include "service/lulogmasker.h"

namespace {
// Member readers of the message table: a missing or mistyped member reads as 0, false or "".
int integerOf(const QJsonObject& message, const char* key)
{
    // QJsonValue::toInt takes whole JSON numbers only: 3 reads as 3, while 2.5 and "3" both read
    // as 0.
    return message.value(QLatin1String(key)).toInt(0);
}

double realOf(const QJsonObject& message, const char* key)
{
    const double value = message.value(QLatin1String(key)).toDouble(0);
    return std::isfinite(value) ? value : 0;
}

// A JSON number or a numeric string.
double numberOf(const QJsonObject& message, const char* key)
{
    // Going through QVariant lets "0.5" read as 0.5. The same path turns the text "inf" or "nan"
    // into a non-finite double, which the next line makes 0.
    const double value = message.value(QLatin1String(key)).toVariant().toDouble();
    return std::isfinite(value) ? value : 0;
}

QString textOf(const QJsonObject& message, const char* key)
{
    return message.value(QLatin1String(key)).toString();
}

// A page coordinate as a whole pixel, kept within the range that geometry can take.
int pixel(double value)
{
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined behaviour.
    return int(std::clamp(value, -1.0e6, 1.0e6));
}

PrinciplesDataList principlesOf(const QJsonObject& message)
{
    PrinciplesDataList principles;
    const QJsonArray entries = message.value(QStringLiteral("principles")).toArray();
    // Entries past the limit are dropped. An entry that is not an object still adds a principle
    // with zeros and an empty title, and a missing array gives an empty list.
    for (const QJsonValue& entry : entries) {
        if (principles.size() >= LuWebChannelBridgeController::maxPrinciples)
            break;
        const QJsonObject object = entry.toObject();
        PrinciplesData principle;
        principle.awardCount = integerOf(object, "awardCount");
        principle.minimum = float(numberOf(object, "minimum"));
        principle.title = textOf(object, "title");
        principles.append(principle);
    }
    return principles;
}
} // namespace

// The context is a child of the controller, so a delayed step that captures this cannot run after
// the controller is gone.
LuWebChannelBridgeController::LuWebChannelBridgeController()
    : QObject(nullptr)
    , m_classContext(new QObject(this))
{
}

LuStudentLiveWidget* LuWebChannelBridgeController::liveWidget() const
{
    return m_live;
}

void LuWebChannelBridgeController::setLiveWidget(LuStudentLiveWidget* widget)
{
    m_live = widget;
}

void LuWebChannelBridgeController::stopClassTimers()
{
    if (m_monitorTimer)
        m_monitorTimer->stop();
    // Deleting the context cancels every single shot bound to it, since Qt drops the call when the
    // context object dies. A new one must follow at once, or the next class would have nothing to
    // bind its steps to.
    delete m_classContext;
    m_classContext = new QObject(this);
}

int LuWebChannelBridgeController::delayMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // The minimum is taken while the value is still a double, so a huge number cannot overflow the
    // cast. 1.2345 seconds become 1234 ms, and 4000 seconds become 600000 ms.
    return int(std::min(std::floor(seconds * 1000), double(maxDelayMs)));
}

int LuWebChannelBridgeController::ownUserId()
{
    return LuStudentDataManager::instance()->userData().id;
}

QRect LuWebChannelBridgeController::viewRect(QWidget* in) const
{
    LuWebEngineView* view = LuStudentDataManager::instance()->courseWebView();
    // Without a courseware view the rectangle is empty, and callers go on with a size of zero at
    // the origin.
    if (!view)
        return QRect();
    QWidget* target = in ? in : LuAnimationWidget::instance();
    // Going through global coordinates works for any two widgets, whatever their parents are.
    return QRect(target->mapFromGlobal(view->mapToGlobal(QPoint(0, 0))), view->size());
}

bool LuWebChannelBridgeController::translateMessageFromJsonStr(const QString& text)
{
    // A page's message is logged as the classroom's received texts are: one line, secrets masked, cut.
    const QString logged = LuLogMasker::maskedLine(text, maxLoggedLength);
    LuLogger::instance()->debugLog(
        QStringLiteral("LuWebChannelBridgeController::translateMessageFromJsonStr:") + logged);
    QJsonParseError error;
    // Text that does not parse, a JSON array and an object without a tag all return false. An
    // unknown tag, or one that is not a string and so reads as "", passes through the chain below
    // without effect and returns true.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isEmpty()) {
        qWarning() << "LuWebChannelBridgeController::translateMessageFromJsonStr  with json error!";
        qWarning() << "jsonStr:" << logged;
        return false;
    }
    if (!document.isObject())
        return false;
    const QJsonObject message = document.object();
    if (!message.contains(QStringLiteral("msgTag")))
        return false;
    const QString msgTag = message.value(QStringLiteral("msgTag")).toString();

    if (msgTag == QLatin1String("monitorVolume")) {
        const double count = numberOf(message, "count");
        // A negative interval survives this clamp and later becomes 0 ms, which means no monitor.
        // The upper bound is 600 seconds.
        const double interval = std::clamp(numberOf(message, "interval"), -1.0, maxDelayMs / 1000.0);
        monitorVolume(float(interval), int(std::clamp(count, 0.0, double(maxReports))),
            float(numberOf(message, "centerX")), float(numberOf(message, "centerY")), float(numberOf(message, "gap")),
            integerOf(message, "prepare"), textOf(message, "prompt"));
    } else if (msgTag == QLatin1String("evaluate")) {
        evaluate(textOf(message, "word"), textOf(message, "sentence"), integerOf(message, "time"),
            float(numberOf(message, "centerX")), float(numberOf(message, "centerY")), integerOf(message, "prepare"),
            message.value(QStringLiteral("needResult")).toBool(false), principlesOf(message));
    } else if (msgTag == QLatin1String("countDown")) {
        // The message's own prompt is read and not used: a count-down of the page asks for a choice.
        textOf(message, "prompt");
        countDown(integerOf(message, "start"), integerOf(message, "needCountOver"), QStringLiteral("请选择"));
    } else if (msgTag == QLatin1String("playSound")) {
        LuSoundEffect::play(integerOf(message, "soundId"));
    } else if (msgTag == QLatin1String("award")) {
        const int count = integerOf(message, "awardCount");
        LuLogger::instance()->debugLog(
            QStringLiteral("h5发送奖励 awardCount message 数量%1 id %2").arg(count).arg(ownUserId()));
        award(count, textOf(message, "title"), ownUserId(), true, 0);
    } else if (msgTag == QLatin1String("stage")) {
        // A message that lacks even one of the four sides takes the student off the stage,
        // whatever the other three say.
        const bool onStage = message.contains(QStringLiteral("left")) && message.contains(QStringLiteral("top"))
            && message.contains(QStringLiteral("width")) && message.contains(QStringLiteral("height"));
        const QRect rect(pixel(realOf(message, "left")), pixel(realOf(message, "top")), pixel(realOf(message, "width")),
            pixel(realOf(message, "height")));
        stage(integerOf(message, "stageIndex"), integerOf(message, "userId"), rect, onStage);
    } else if (msgTag == QLatin1String("choice")) {
        choice(integerOf(message, "select"));
    } else if (msgTag == QLatin1String("choiceWin")) {
        choiceWin(integerOf(message, "awardCount"), float(realOf(message, "centerX")), float(realOf(message, "top")));
    }
    return true;
}

void LuWebChannelBridgeController::monitorVolume(
    float interval, int count, float centreX, float centreY, float gap, int prepare, const QString& prompt)
{
    // An interval below one millisecond also rounds down to 0 and leaves a monitor that is already
    // running untouched.
    const int intervalMs = delayMs(interval);
    if (intervalMs <= 0) {
        qDebug() << "monitorVolume without interval: no monitor";
        return;
    }
    if (!m_monitorTimer) {
        m_monitorTimer = new QTimer(this);
        connect(m_monitorTimer, &QTimer::timeout, this, &LuWebChannelBridgeController::onMonitortimeout);
    }
    // A new request replaces the running one: the single timer is stopped before its interval and
    // counters change, and with a prepare time it stays stopped until the delay is over.
    m_monitorTimer->stop();
    m_monitorTimer->setInterval(intervalMs);
    m_monitorCount = std::clamp(count, 0, int(maxReports));
    m_monitorIndex = 1;
    // The product needs 64 bits: 600000 ms times 10000 reports is 6000000000, beyond int. An
    // interval of 0.5 seconds with 10 reports gives 5000 ms of animation.
    const int duration = int(std::min<qint64>(qint64(intervalMs) * m_monitorCount, maxDelayMs));
    if (prepare < 1) {
        m_monitorTimer->start();
        placeMicrophoneAnimation(duration, centreX, centreY, gap);
        return;
    }
    countDown(prepare, 0, prompt);
    // The animation's place is computed when the delay ends, so a window moved or resized in the
    // meantime is taken into account.
    QTimer::singleShot(delayMs(prepare), m_classContext, [this, duration, centreX, centreY, gap]() {
        m_monitorTimer->start();
        placeMicrophoneAnimation(duration, centreX, centreY, gap);
    });
}

void LuWebChannelBridgeController::onMonitortimeout()
{
    // The index starts at 1 and the check comes before the report. With a count of 3, ticks 1 to 3
    // report and tick 4 stops the timer; with a count of 0 the first tick stops it.
    if (m_monitorCount < m_monitorIndex) {
        m_monitorTimer->stop();
        return;
    }
    LuStudentLiveController* live = LuStudentLiveController::instance();
    live->volumeFeedback(LuStudentDataManager::instance()->courseWebView(), live->takeMaxVolume(), m_monitorIndex);
    ++m_monitorIndex;
}

void LuWebChannelBridgeController::evaluate(const QString& word, const QString& sentence, int time, float centreX,
    float centreY, int prepare, bool needResult, const PrinciplesDataList& principles)
{
    // No time ends the recording at once.
    const int duration = delayMs(time);
    // Everything is captured by value because the lambda may run after this call has returned. The
    // word wins when both texts are given, and with neither no evaluation starts.
    const auto start = [duration, word, sentence, needResult, principles]() {
        LuStudentLiveController* live = LuStudentLiveController::instance();
        if (!word.isEmpty())
            live->startSpeechEvaluation(duration, word, CategoryReadWord, needResult, principles);
        else if (!sentence.isEmpty())
            live->startSpeechEvaluation(duration, sentence, CategoryReadSentence, needResult, principles);
    };
    // A time under one second of preparation starts at once; otherwise the animation and the
    // recording both wait for the same delay and so begin together.
    if (prepare < 1) {
        placeMicrophoneAnimation(duration, centreX, centreY, 0);
        start();
        return;
    }
    countDown(prepare, 0, QStringLiteral("大声说"));
    QTimer::singleShot(delayMs(prepare), m_classContext, [this, duration, centreX, centreY, start]() {
        placeMicrophoneAnimation(duration, centreX, centreY, 0);
        start();
    });
}

void LuWebChannelBridgeController::countDown(int start, int needCountOver, const QString& prompt)
{
    const QRect view = viewRect();
    const int w = view.width();
    const double h = view.height();
    const QPoint p = view.topLeft();
    // The animation takes the middle third of the view's height, raised by 40 pixels, and keeps a
    // 149 to 192 shape: a view 576 high gives 149 by 192.
    const double animationWidth = (h / 3) * 149 / 192;
    const QRect animationRect(
        int(p.x() + w / 2 - animationWidth / 2), int(p.y() + h / 3 - 40), int(animationWidth), int(h / 3));
    // The prompt is centred at 56 percent of the view's width and begins 30 pixels above its top
    // edge; a view 1000 wide gives 560 by 500.
    const double promptWidth = w * 0.56;
    const QRect promptRect(int(p.x() + w / 2 - promptWidth / 2), int(p.y() - 30.0), int(promptWidth), int(w * 0.5));
    LuAnimationWidget::instance()->startCountDownAnimation(animationRect, promptRect, prompt);
    if (needCountOver != 0) {
        // The wait matches the length of the count-down. The view is looked up when the timer
        // fires, not captured now, as it may have changed by then.
        QTimer::singleShot(3000, m_classContext, [start]() {
            LuStudentLiveController::instance()->countOver(LuStudentDataManager::instance()->courseWebView(), start);
        });
    }
}

void LuWebChannelBridgeController::placeMicrophoneAnimation(int durationMs, float centreX, float centreY, float gap)
{
    const QRect view = viewRect();
    const QPoint c = view.topLeft() + QPoint(pixel(centreX), pixel(centreY));
    const int size = view.width() / 16;
    // A gap this close to zero counts as not given. In a view 1760 wide the default gap is 160 and
    // the size 110, so the bars measure 110 by 55 and start 27 pixels above the centre point.
    if (gap > -0.0001f && gap < 0.0001f)
        gap = float(view.width() / 11);
    const QRect barsRect(int(c.x() + gap), c.y() - size / 4, size, size / 2);
    LuAnimationWidget* overlay = LuAnimationWidget::instance();
    overlay->raise();
    overlay->startMicrophoneAnimation(durationMs, c.x(), c.y(), size / 2);
    overlay->startVolumeAnimation(durationMs, barsRect);
    qDebug() << "volume msc:" << durationMs << "MicCenterPoint:" << c;
}

void LuWebChannelBridgeController::award(int awardCount, const QString& title, int userId, bool broadcast, int total)
{
    LuAnimationWidget* overlay = LuAnimationWidget::instance();
    const QRect view = viewRect();
    // The effect fills the view's height at a ratio of 256 to 220, centred across: a height of 440
    // gives a width of 512.
    const double width = view.height() / 220.0 * 256;
    const QRect centreRect(int(view.x() + view.width() / 2 - width / 2), view.y(), int(width), view.height());
    bool effect = false;
    if (title == QLatin1String("Good job")) {
        overlay->startGoodJobAnimation(centreRect);
        effect = true;
    } else if (title == QLatin1String("Nice try")) {
        overlay->startNiceTryAnimation(centreRect);
        effect = true;
    }
    // A count of zero or less still plays the title's effect, but sends, stores and broadcasts
    // nothing.
    if (awardCount <= 0)
        return;
    // Only an award to the signed-in student is requested from this client.
    if (userId == LuStudentSettings::userId())
        LuStudentLiveController::instance()->sendAwardRequest(awardCount);

    LuStudentVideoWidget* tile = LuStudentLiveController::instance()->studentVideoWidgetOf(userId);
    if (!tile) {
        LuLogger::instance()->debugLog(QStringLiteral("award获取窗口instance失败"));
        return;
    }
    LuLogger::instance()->debugLog(QStringLiteral(" if(currentWnd) 进入"));
    // The tile gives its anchor in its own coordinates, while the frames are drawn on the overlay.
    const QPoint a = overlay->mapFromGlobal(tile->mapToGlobal(tile->awardAnchor()));
    const double s = tile->scaleFactor();
    const int rectWidth = int(200 * s * 1.1);
    const int rectHeight = int(300 * s * 1.1);
    // The frames scale with the tile. At scale 1 they measure 220 by 330, and a count of 1 places
    // them 108 pixels left of the anchor and 240 above it; other counts use 102 and 241.
    const QRect awardRect = awardCount == 1 ? QRect(int(a.x() - 108 * s), int(a.y() - 240 * s), rectWidth, rectHeight)
                                            : QRect(int(a.x() - 102 * s), int(a.y() - 241 * s), rectWidth, rectHeight);
    const bool secondSet = awardCount == 2;
    // Kept apart so that the number changes only after the frames have had time to play, in both
    // branches below.
    const auto bookKeeping = [this, userId, awardCount, total, broadcast]() {
        updateAwardCount(userId, awardCount, total);
        if (broadcast) {
            LuWebSokctAwardBroadcastMessage message(userId, awardCount);
            LuStudentWebSocktController::instance()->sendMessage(message.toJson());
        }
    };
    // With a title effect the frames wait 2 seconds for it and the count changes after 4; without
    // one the frames start now and the count changes after 2. Leaving the class before then drops
    // the steps still waiting.
    if (effect) {
        QTimer::singleShot(2000, m_classContext,
            [awardRect, secondSet]() { LuAnimationWidget::instance()->startAwardAnimation(awardRect, secondSet, 1); });
        QTimer::singleShot(4000, m_classContext, bookKeeping);
    } else {
        overlay->startAwardAnimation(awardRect, secondSet, 1);
        QTimer::singleShot(2000, m_classContext, bookKeeping);
    }
}

void LuWebChannelBridgeController::updateAwardCount(int userId, int added, int total)
{
    LuLogger* log = LuLogger::instance();
    log->debugLog(QStringLiteral("进入updateAwardCount方法 userId %1 addAwardCount %2 totalCount %3")
                      .arg(userId)
                      .arg(added)
                      .arg(total));
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The change is made in a local record and then written back as a whole. An id that is not in
    // the list writes the record back as it was.
    LuWebSocketLoginData data = store->webSocketLoginData();
    for (int i = 0; i < data.students.size(); ++i) {
        UserData& student = data.students[i];
        log->debugLog(QStringLiteral("%1 userDataList[i].id %2 ---- uerId %3").arg(i).arg(student.id).arg(userId));
        if (student.id == userId) {
            log->debugLog(QStringLiteral("found it ok"));
            // A total overrides the sum: from 5 with 2 added the count becomes 7, but with a total
            // of 9 it becomes 9.
            student.awardCount = total != 0 ? total : student.awardCount + added;
            log->debugLog(QStringLiteral("userDataList[i].awardCount: %1").arg(student.awardCount));
            break;
        }
    }
    log->debugLog(QStringLiteral("更新奖励信息---update LuWebSocketLoginData"));
    store->setWebSocketLoginData(data, true);
}

void LuWebChannelBridgeController::choice(int select)
{
    // The choice is only passed on to the classroom socket; nothing is stored or drawn for it
    // here.
    LuWebSokctJSChoiceMessage message(select);
    LuStudentWebSocktController::instance()->sendMessage(message.toJson());
}

void LuWebChannelBridgeController::choiceWin(int awardCount, float centreX, float top)
{
    const QPoint q = viewRect().topLeft() + QPoint(pixel(centreX), pixel(top));
    LuAnimationWidget* overlay = LuAnimationWidget::instance();
    overlay->raise();
    // The given point is the middle of the large square's bottom edge. For (400, 300) the square
    // starts at (308, 116) and the small one at (390, 198).
    overlay->startChoiceWinAnimation(
        QRect(q.x() - 92, q.y() - 184, 184, 184), QRect(q.x() - 10, q.y() - 102, 10, 10), 2000);
    // The award follows the burst. Its empty title means no further effect, so the frames start at
    // once and the count changes 4 seconds after the message.
    QTimer::singleShot(2000, m_classContext, [this, awardCount]() {
        LuLogger::instance()->debugLog(
            QStringLiteral("h5发送选择对了消息PC发送奖励 choiceWin message 数量%1").arg(awardCount));
        award(awardCount, QString(), ownUserId(), true, 0);
    });
}

void LuWebChannelBridgeController::stage(int stageIndex, int userId, const QRect& rect, bool onStage)
{
    LuLogger* log = LuLogger::instance();
    log->debugLog(QStringLiteral("收到h5 stageIndex消息 stageIndex = %1 userid = %2 iaAbove = %3")
                      .arg(stageIndex)
                      .arg(userId)
                      .arg(onStage ? 1 : 0));
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuStudentLiveController* live = LuStudentLiveController::instance();
    // Clearing the stage ends here, so the stored stage index stays as it was and is not reported.
    if (userId <= 0) {
        log->debugLog(QStringLiteral("id <= 0 下台"));
        live->resetStudentVideoWidgets();
        return;
    }
    log->debugLog(QStringLiteral("更新stageIndex = %1 到LoginData").arg(stageIndex));
    // The index is stored and reported before the tile is looked up, so both happen even when the
    // student has no tile.
    LuWebSocketLoginData data = store->webSocketLoginData();
    data.stageIndex = stageIndex;
    store->setWebSocketLoginData(data, false);

    // Of all the clients in the room only the leftmost online student's reports the stage index.
    for (const UserData& student : qAsConst(data.students)) {
        // List order stands for position, so the first online entry is the leftmost. The loop ends
        // there whether or not it is this client's student, which keeps the others from reporting
        // too.
        if (!student.online)
            continue;
        if (student.id == LuStudentSettings::userId()) {
            log->debugLog(QStringLiteral("当前用户在最左侧，发送LuWebSokctStageIndexMessage给服务器"));
            LuWebSokctStageIndexMessage message(stageIndex);
            LuStudentWebSocktController::instance()->sendMessage(message.toJson());
        }
        break;
    }

    LuStudentVideoWidget* tile = live->studentVideoWidgetOf(userId);
    if (!tile) {
        log->debugLog(QStringLiteral("异常！没有获取到VideoWnd"));
        return;
    }
    if (onStage) {
        log->debugLog(QStringLiteral("iaAbove true 上台"));
        LuMainWindow* window = LuMainWindow::instance();
        // The page's rectangle is moved by the view's offset within the main window: with the view
        // at (100, 50), a left of 20 and a top of 10 become 120 and 60.
        tile->goOnStage(window, rect.translated(viewRect(window).topLeft()));
    } else {
        log->debugLog(QStringLiteral("iaAbove false 下台"));
        tile->leaveStage();
    }
    // The signed-in student's own tile decides about clicks, even when the message moved someone
    // else, and its state is read after the move. Without a tile, clicking is off.
    LuStudentVideoWidget* own = live->studentVideoWidgetOf(LuStudentSettings::userId());
    const bool ownOnStage = own && own->videoState() == 1;
    log->debugLog(ownOnStage ? QStringLiteral("用户上台中，允许点击") : QStringLiteral("用户未上台，不允许点击"));
    // The pointer becomes null by itself when the live screen is destroyed.
    if (m_live)
        m_live->setCoursewareClickable(ownOnStage);
}
