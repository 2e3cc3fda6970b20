/*
 * Shows the outcome of one question and lets the student listen to three clips: the question, the
 * model answer and the student's own recording. All three use the one shared player, each with its
 * own widget as owner, and playerStop uses that owner to reset the right control. A click hands
 * over the state the control showed, which decides between starting, pausing and resuming.
 * showSubjectResult has to run for each new question, while the clip addresses are read from the
 * data store at the moment of the click.
 */
#include "homework/lustudentworkresultwidget.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include "app/lumainwindow.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/luhomeworkmedia.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luplayerbutton.h"
#include "homework/luworkanswerwidget.h"
#include "homework/luworkcommunicatewidget.h"
#include "homework/luworkquestionwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupixmaplibrary.h"

namespace {

// The colour fills the %1 of both file names, so "yellow" loads yellow_Buttons202x111_Normal.png.
// The pressing picture is used for two of the three button states.
LuChartletButton* makeButton(QWidget* parent, const QString& name, const QString& colour, const QString& text)
{
    auto* button = new LuChartletButton(parent);
    button->setObjectName(name);
    const QString pressing = QStringLiteral(":/images/button/%1_Buttons202x111_Pressing.png").arg(colour);
    button->setImages(QStringLiteral(":/images/button/%1_Buttons202x111_Normal.png").arg(colour), pressing, pressing);
    button->setText(text);
    return button;
}

// Starts, pauses or resumes a bubble's clip by the state its button showed.
void playBubble(LuWorkBubbleWidget* bubble, const QString& address, Luplayer_status state)
{
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    switch (state) {
    case Luplayer_stopped:
        // Only a start from the stopped state sets the media. The bubble goes along as owner so
        // that playerStop can find it again.
        player->setMedia(LuHomeworkMedia::serviceClipUrl(address), bubble);
        // Shown as playing before the clip starts: a clip that cannot play stops inside play().
        bubble->setPlayState(Luplayer_playing);
        bubble->startVoiceAnimation();
        player->play();
        break;
    case Luplayer_playing:
        // Pausing keeps the media in the player, which is why the paused case below can call
        // play() without setting it again.
        bubble->setPlayState(Luplayer_paused);
        player->pause();
        bubble->stopVoiceAnimation();
        break;
    case Luplayer_paused:
        bubble->setPlayState(Luplayer_playing);
        bubble->startVoiceAnimation();
        player->play();
        break;
    }
}

} // namespace

LuStudentWorkResultWidget::LuStudentWorkResultWidget(QWidget* parent)
    : LuWorkQuestionPage(parent)
{
    setObjectName(QStringLiteral("LuStudentWorkResultWidget"));
    // Created without a parent because the scroll area takes ownership in setWidget below.
    m_dialogue = new LuWorkCommunicateWidget();
    m_minePlayerButton = new LuPlayerButton(this);
    m_minePlayerButton->setObjectName(QStringLiteral("minePlayerButton"));

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("dialogueArea"));
    // The scroll area must not resize the dialogue itself. showSubjectResult gives it the height
    // its texts need, and the scroll bar appears when that exceeds the view.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));
    m_scrollArea->setWidget(m_dialogue);

    m_face = new QLabel(this);
    m_face->setObjectName(QStringLiteral("face"));

    m_recordButton = makeButton(this, QStringLiteral("recordButton"), QStringLiteral("yellow"), QStringLiteral("重录"));
    m_nextButton = makeButton(this, QStringLiteral("nextButton"), QStringLiteral("orange"), QStringLiteral("下一题"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(27)));
    font.setWeight(99);
    m_recordButton->setTextStyle(font, Qt::white);
    m_nextButton->setTextStyle(font, Qt::white);

    connect(m_minePlayerButton, &LuPlayerButton::buttonClicked, this, &LuStudentWorkResultWidget::minePlayerClicked);
    connect(LuMediaPlayerController::instance(), &LuMediaPlayerController::signalStop, this,
        &LuStudentWorkResultWidget::playerStop);
    // Both bubbles send the same signal of their common base class, so each gets its own slot to
    // pick the matching clip address.
    connect(m_dialogue->questionWidget(), &LuWorkBubbleWidget::buttonClicked, this,
        &LuStudentWorkResultWidget::questionPlayerClicked);
    connect(m_dialogue->answerWidget(), &LuWorkBubbleWidget::buttonClicked, this,
        &LuStudentWorkResultWidget::answerPlayerClicked);
    // The lambda passes the signal itself as a member pointer, so both buttons share one
    // microphone check and differ only in what is emitted afterwards.
    connect(m_recordButton, &LuChartletButton::clicked, this,
        [this] { withMicrophone(&LuStudentWorkResultWidget::recordButtonClicked); });
    connect(m_nextButton, &LuChartletButton::clicked, this,
        [this] { withMicrophone(&LuStudentWorkResultWidget::nextButtonClicked); });
}

// The device is looked for at each click, so a microphone plugged in after the message is found on
// the next try. Without one no signal is sent and the page stays as it is.
void LuStudentWorkResultWidget::withMicrophone(void (LuStudentWorkResultWidget::*signal)())
{
    if (LuAudioInputController::hasAudioInputDevice()) {
        emit(this->*signal)();
        return;
    }
    LuMessageBox::showMessage(
        QStringLiteral("未检测到麦克风,请插入设备后重试"), QStringLiteral("确认"), LuMainWindow::instance());
}

void LuStudentWorkResultWidget::showSubjectResult()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuSubjectInfo question = store->currentSubjectInfo();
    m_questionNumber = question.number;
    // Numbers start at 1, so the last question's number equals the length of the list: of 5
    // questions, number 5 shows "完成" and number 4 shows "下一题".
    m_nextButton->setText(
        store->subjectInfoList().size() == question.number ? QStringLiteral("完成") : QStringLiteral("下一题"));
    m_dialogue->questionWidget()->setText(question.question);
    m_dialogue->questionWidget()->setPictureUrl(question.image);
    m_dialogue->answerWidget()->setText(question.answer);
    // The order counts from here: the texts determine the layout, the layout determines the base
    // size, and only then can the dialogue be resized to it. A resize before updateLayout would
    // use the height of the previous question.
    m_dialogue->updateLayout();
    const QSize design = m_dialogue->baseSize();
    m_dialogue->resize(scaled(design.width()), scaled(design.height()));
    setExpression(question.score);
    // Brings the button back for a newly filled page in case it was hidden for the one before.
    setRecordOffered(true);
    update();
}

void LuStudentWorkResultWidget::setRecordOffered(bool offered)
{
    m_recordButton->setVisible(offered);
}

void LuStudentWorkResultWidget::setExpression(float score)
{
    // A score of 3.0 is happy and 2.9 is sad; a stored -1 is sad too.
    m_happy = !(score < 3.0f);
    const QString picture = m_happy ? QStringLiteral(":/images/common/ZY_expression_happy.png")
                                    : QStringLiteral(":/images/common/ZY_expression_Sad.png");
    // The lower bound of 1 keeps the picture from being scaled to an empty size when the page is
    // very small.
    m_face->setPixmap(LuPixmapLibrary::pixmap(picture).scaled(
        qMax(1, scaled(43)), qMax(1, scaled(43)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Works like playBubble, but the button shows progress over time instead of a moving avatar, so a
// pause must also hold the progress and a resume must continue it.
void LuStudentWorkResultWidget::minePlayerClicked(Luplayer_status state)
{
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    switch (state) {
    case Luplayer_stopped: {
        const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
        // The length is the question's recording time in milliseconds, 12 seconds giving 12000,
        // and is not read from the file. Progress starts before play() so that a clip which stops
        // inside that call is followed by stopProgress, not preceded by it.
        m_minePlayerButton->startProgress(question.recordSeconds * 1000);
        // The recording is a file this program wrote itself.
        player->setMedia(
            question.recordPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(question.recordPath), m_minePlayerButton);
        player->play();
        break;
    }
    case Luplayer_playing:
        m_minePlayerButton->pauseProgress();
        player->pause();
        break;
    case Luplayer_paused:
        m_minePlayerButton->resumeProgress();
        player->play();
        break;
    }
}

// The address is taken from the current question at the click, so the bubble needs no copy of it
// that could grow stale.
void LuStudentWorkResultWidget::questionPlayerClicked(Luplayer_status state)
{
    playBubble(
        m_dialogue->questionWidget(), LuStudentDataManager::instance()->currentSubjectInfo().audioQuestion, state);
}

void LuStudentWorkResultWidget::answerPlayerClicked(Luplayer_status state)
{
    playBubble(m_dialogue->answerWidget(), LuStudentDataManager::instance()->currentSubjectInfo().audioAnswer, state);
}

// Receives the end of every clip of the shared player, including those the problem page owns; an
// owner that is none of the three controls changes nothing. Pausing does not reset a control here,
// as the click handlers set the paused state themselves.
void LuStudentWorkResultWidget::playerStop(QWidget* owner)
{
    // The two bubbles have different classes, and the cast to their common base lets one list hold
    // both.
    for (LuWorkBubbleWidget* bubble : { static_cast<LuWorkBubbleWidget*>(m_dialogue->questionWidget()),
             static_cast<LuWorkBubbleWidget*>(m_dialogue->answerWidget()) }) {
        if (owner == bubble) {
            bubble->setPlayState(Luplayer_stopped);
            bubble->stopVoiceAnimation();
        }
    }
    if (owner == m_minePlayerButton)
        m_minePlayerButton->stopProgress();
}

void LuStudentWorkResultWidget::resizeEvent(QResizeEvent* event)
{
    LuWorkQuestionPage::resizeEvent(event);
    // All positions are design coordinates multiplied by the page's scale. The dialogue gets a
    // fixed window of 428 units in height, and longer texts scroll inside it.
    m_scrollArea->setGeometry(0, scaled(118), scaled(930), scaled(428));
    m_minePlayerButton->setGeometry(scaled(330), scaled(585), scaled(56), scaled(56));
    m_face->setGeometry(scaled(555), scaled(592), scaled(43), scaled(43));
    m_recordButton->setGeometry(scaled(262), scaled(665), scaled(202), scaled(110));
    m_nextButton->setGeometry(scaled(482), scaled(665), scaled(202), scaled(110));
    // Runs after the buttons have their geometry, because the text rectangle takes its width from
    // the button.
    for (LuChartletButton* button : { m_recordButton, m_nextButton })
        button->setTextRect(QRect(0, scaled(34), button->width(), scaled(28)));
}

void LuStudentWorkResultWidget::paintEvent(QPaintEvent* event)
{
    LuWorkQuestionPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(31)));
    painter.setFont(font);
    painter.setPen(QColor(255, 173, 31));
    // The caption is painted, not a label, and centred over the page width. It shares a row with
    // the play button, which ends at 330 + 56 = 386, and the face, which begins at 555, so on a
    // page 930 units wide its centre at 465 falls between them.
    painter.drawText(QRect(0, scaled(597), width(), scaled(33)), Qt::AlignCenter, QStringLiteral("我的录音"));
}
