/*
 * Runs one spoken answer as a chain of callbacks on two shared objects, the media player and the
 * audio capture. startProblem plays the turn sound, and playerStop then reads the owner it is
 * handed to choose the next step: first the question clip, then the recording. The capture answers
 * with three separate signals, which checkRecordFinished joins through three flags before the page
 * reports. Score and recording path travel through the data store's current question, so they must
 * be stored there before that check runs.
 */
#include "homework/lustudentworkproblemwidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "live/lumicrophoneanimation.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/luhomeworkmedia.h"
#include "homework/lurecordingfiles.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/lustudentworkexamplewidget.h"
#include "homework/luworkquestionwidget.h"
#include "homework/luworkrecordwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"

LuStudentWorkProblemWidget::LuStudentWorkProblemWidget(QWidget* parent)
    : LuWorkQuestionPage(parent)
{
    setObjectName(QStringLiteral("LuStudentWorkProblemWidget"));
    m_questionWidget = new LuWorkQuestionWidget(this);
    m_recordWidget = new LuWorkRecordWidget(this);

    // The shade covers the whole page but stays hidden until startProblem, which also raises it,
    // so its place in the creation order does not matter.
    m_shade = new QWidget(this);
    m_shade->setObjectName(QStringLiteral("shade"));
    m_shade->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.5)}"));
    m_shade->hide();

    m_turnPrompt = new LuChartletButton(this);
    m_turnPrompt->setObjectName(QStringLiteral("turnPrompt"));
    const QString picture = QStringLiteral(":/images/button/yellow_Buttons447x142_Normal.png");
    // One picture serves all three button states, so the prompt looks the same whatever the mouse
    // does.
    m_turnPrompt->setImages(picture, picture, picture);
    m_turnPrompt->setText(QStringLiteral("轮到你回答喽!"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Qt rejects a pixel size of zero or less, so a very small scale still gives a font of 1
    // pixel.
    font.setPixelSize(qMax(1, scaled(48)));
    font.setWeight(99);
    m_turnPrompt->setTextStyle(font, Qt::white);
    m_turnPrompt->hide();

    // The player serves other pages as well and signals every stop to all listeners. The owner
    // passed along is how playerStop tells this page's clips from the others.
    connect(LuMediaPlayerController::instance(), &LuMediaPlayerController::signalStop, this,
        &LuStudentWorkProblemWidget::playerStop);
    LuAudioInputController* capture = LuAudioInputController::instance();
    connect(capture, &LuAudioInputController::signalEvaluationScore, this,
        &LuStudentWorkProblemWidget::evaluationScoreComplete);
    connect(
        capture, &LuAudioInputController::signalEncoderComplete, this, &LuStudentWorkProblemWidget::encoderComplete);
    connect(
        capture, &LuAudioInputController::audioCaptureStopped, this, &LuStudentWorkProblemWidget::audioCaptureStopped);
}

void LuStudentWorkProblemWidget::startProblem()
{
    // Works on a copy of the current question. The texts are set before layoutChildren because the
    // bubbles' base sizes, which it reads, depend on them.
    const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
    m_questionWidget->setText(question.question);
    m_questionWidget->setPictureUrl(question.image);
    m_recordWidget->setText(question.answer);
    m_questionNumber = question.number;
    layoutChildren();
    m_recordWidget->microphoneAnimation()->frameChanged(0);

    // The order of the two raise calls matters: the shade goes above both bubbles first, then the
    // prompt goes above the shade. Reversed, the prompt would lie under the dark layer.
    m_shade->show();
    m_shade->raise();
    m_questionWidget->hideMask();
    m_recordWidget->showMask();
    m_turnPrompt->show();
    m_turnPrompt->raise();

    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    // The prompt is handed over as the owner of the clip. When the sound ends, playerStop receives
    // the same pointer and moves on to the question.
    player->setMedia(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/Lu_Its_Your_Turn.mp3")),
        m_turnPrompt);
    player->play();
    qDebug("start play - your turn");
    repaint();
}

// Each branch is entered by the end of the clip that the previous step started, so prompt,
// question and recording follow each other without a state variable. A stop with another owner,
// such as a bubble on the result page, matches neither branch and changes nothing.
void LuStudentWorkProblemWidget::playerStop(QWidget* owner)
{
    if (owner == m_turnPrompt) {
        m_shade->hide();
        m_questionWidget->hideMask();
        m_recordWidget->showMask();
        m_turnPrompt->hide();
        const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(LuHomeworkMedia::serviceClipUrl(question.audioQuestion), m_questionWidget);
        // The animation starts before play() because a clip that cannot play stops inside that
        // call. playerStop then runs at once, ends the animation and goes on to the recording;
        // started afterwards, the animation would keep running.
        m_questionWidget->startVoiceAnimation();
        qDebug("problem - question");
        player->play();
    } else if (owner == m_questionWidget) {
        m_questionWidget->stopVoiceAnimation();
        m_shade->hide();
        m_questionWidget->showMask();
        m_recordWidget->hideMask();
        m_turnPrompt->hide();
        startRecording();
    }
}

void LuStudentWorkProblemWidget::startRecording()
{
    // All three flags are cleared before the capture starts, so signals counted for an earlier
    // attempt cannot complete this one.
    m_scoreReceived = false;
    m_mp3Received = false;
    m_captureStopped = false;

    LuAudioInputController* capture = LuAudioInputController::instance();
    // Without an input nothing is recorded and none of the three capture signals is awaited. The
    // page still reports itself finished, so the work area can move on, and the stored score and
    // path stay as they were.
    if (!capture->openInput()) {
        LuMessageBox::showMessage(
            QStringLiteral("未检测到麦克风，请插入设备后重试"), QStringLiteral("确认"), LuMainWindow::instance());
        qDebug("microphone create failed!");
        emit subjectFinished();
        return;
    }
    const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
    // Never more than the longest recording the example allows, never less than a second.
    const int seconds = qBound(1, question.recordSeconds, LuStudentWorkExampleWidget::s_maxRecordSeconds);
    m_recordingPath = newRecordingPath(question.number);
    // The capture is configured completely before startCapture. The owner set here comes back in
    // its three signals, where each slot compares it with this page.
    capture->setOwnerWidget(this);
    capture->setEvaluationEnabled(true, question.sentence ? 4 : 3, question.answer);
    capture->setMp3FilePath(m_recordingPath);
    capture->setMp3Enabled(true);
    capture->setCountdownSeconds(seconds);
    // The animation takes milliseconds and the countdown seconds: 12 seconds are passed here as
    // 12000, so both cover the same time.
    m_recordWidget->startRecordAnimation(seconds * 1000);
    capture->startCapture();
    qDebug("problem - record start");
}

// Question numbers start at 1 and list positions at 0, so question 3 is compared with list.at(2),
// and the range is checked before that access. If the list still holds a.mp3 while the current
// question already points to b.mp3, b.mp3 is deleted and a.mp3 stays. A path that isRecording does
// not recognise is left alone.
QString LuStudentWorkProblemWidget::newRecordingPath(int number)
{
    // The attempt that this one replaces is no longer needed, unless the question list still holds it
    // as the accepted recording.
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const QString previous = store->currentSubjectInfo().recordPath;
    const LuSubjectInfoList list = store->subjectInfoList();
    const bool accepted = number >= 1 && number <= list.size() && list.at(number - 1).recordPath == previous;
    if (!accepted && LuRecordingFiles::isRecording(previous))
        QFile::remove(previous);
    return LuRecordingFiles::create(number);
}

void LuStudentWorkProblemWidget::evaluationScoreComplete(QWidget* owner, bool ok, float score)
{
    if (owner != this)
        return;
    qDebug() << "slot socre clicked score:" << score;
    m_scoreReceived = true;
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuSubjectInfo question = store->currentSubjectInfo();
    // A failed evaluation is stored as -1, the value checkRecordFinished looks for.
    question.score = ok ? score : -1.0f;
    // The change was made on a copy, so it must be written back before the check below reads the
    // score. Fetching the question afresh in each slot keeps what the other slot has already
    // stored.
    store->setCurrentSubjectInfo(question);
    checkRecordFinished();
}

void LuStudentWorkProblemWidget::encoderComplete(QWidget* owner, bool ok)
{
    if (owner != this)
        return;
    qDebug("slot encoder clicked");
    m_mp3Received = true;
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuSubjectInfo question = store->currentSubjectInfo();
    // A failed encoding leaves an empty path, which the result page turns into an empty address,
    // and the unfinished file is removed. It still counts as an answer from the encoder, so the
    // page does not wait forever.
    question.recordPath = ok ? LuAudioInputController::instance()->mp3FilePath() : QString();
    if (!ok)
        QFile::remove(m_recordingPath);
    store->setCurrentSubjectInfo(question);
    checkRecordFinished();
}

void LuStudentWorkProblemWidget::audioCaptureStopped(QWidget* owner)
{
    if (owner != this)
        return;
    qDebug("slot CaptureStopped clicked");
    m_captureStopped = true;
    checkRecordFinished();
}

// Called by all three slots, since their signals may come in any order; only the call that finds
// every flag set goes on. The input is released here and not earlier, when score, file and end of
// capture are all in.
void LuStudentWorkProblemWidget::checkRecordFinished()
{
    if (!m_scoreReceived || !m_mp3Received || !m_captureStopped)
        return;
    qDebug("record finished");
    LuAudioInputController::instance()->releaseInput();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The exact comparison works because -1.0f is assigned as a literal, not calculated. Only the
    // score decides here: a failed encoding alone does not end the homework.
    if (store->currentSubjectInfo().score != -1.0f) {
        emit subjectFinished();
        return;
    }
    LuMessageBox::showMessage(QStringLiteral("语音评测失败"), QStringLiteral("确认"), LuMainWindow::instance());
    store->setHomeworkRunning(false);
    // The homework is over: none of its recordings is handed in.
    LuRecordingFiles::removeAll();
    emit returnRequested();
}

void LuStudentWorkProblemWidget::layoutChildren()
{
    m_shade->setGeometry(0, 0, width(), height());
    // The prompt is centred from its scaled size, while the record bubble below hangs from the
    // bottom edge: with a base height of 200 its top lies 236 design units above the edge, leaving
    // a margin of 36.
    const int promptWidth = scaled(446);
    const int promptHeight = scaled(141);
    m_turnPrompt->setGeometry((width() - promptWidth) / 2, (height() - promptHeight) / 2, promptWidth, promptHeight);
    m_turnPrompt->setTextRect(QRect(0, scaled(44), promptWidth, scaled(49)));
    const QSize question = m_questionWidget->baseSize();
    m_questionWidget->setGeometry(scaled(202), scaled(154), scaled(question.width()), scaled(question.height()));
    const QSize record = m_recordWidget->baseSize();
    m_recordWidget->setGeometry(
        scaled(304), height() - scaled(record.height() + 36), scaled(record.width()), scaled(record.height()));
}

void LuStudentWorkProblemWidget::resizeEvent(QResizeEvent* event)
{
    LuWorkQuestionPage::resizeEvent(event);
    layoutChildren();
}
