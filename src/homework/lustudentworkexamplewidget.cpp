/*
 * Plays a question's example as a short dialogue: the question clip first, then the answer clip,
 * with the silent bubble masked. startExample loads the current question from the store and starts
 * the first clip; each signalStop with one of this page's bubbles as owner moves to the next step,
 * and the end of the answer emits subjectFinished. While the answer is loaded, its duration sets
 * how long the student may record, which is written to the current question in the store.
 */
#include "homework/lustudentworkexamplewidget.h"

#include <QPainter>
#include <QtDebug>

#include "homework/luhomeworkmedia.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luworkanswerwidget.h"
#include "homework/luworkquestionwidget.h"
#include "model/lustudentdatamanager.h"

LuStudentWorkExampleWidget::LuStudentWorkExampleWidget(QWidget* parent)
    : LuWorkQuestionPage(parent)
{
    setObjectName(QStringLiteral("LuStudentWorkExampleWidget"));
    m_questionWidget = new LuWorkQuestionWidget(this);
    m_answerWidget = new LuWorkAnswerWidget(this);
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    connect(player, &LuMediaPlayerController::signalStop, this, &LuStudentWorkExampleWidget::playerStop);
    connect(player, &LuMediaPlayerController::signalDuration, this, &LuStudentWorkExampleWidget::answerDuration);
}

// The student gets one and a half times the answer's length in whole seconds, between 1 and
// s_maxRecordSeconds. An answer of 4000 ms gives 6 seconds, one of 500 ms gives 0.75 and so 1.
int LuStudentWorkExampleWidget::recordSecondsFor(qint64 durationMs)
{
    const double seconds = double(durationMs) * 1.5 / 1000.0;
    if (!(seconds >= 1.0))
        return 1;
    // Compared before the conversion, so a very long duration never reaches the cast to int.
    if (seconds >= s_maxRecordSeconds)
        return s_maxRecordSeconds;
    return int(seconds);
}

void LuStudentWorkExampleWidget::startExample()
{
    const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
    m_questionNumber = question.number;
    m_questionWidget->setText(question.question);
    m_questionWidget->setPictureUrl(question.image);
    m_answerWidget->setText(question.answer);
    // Placed once the texts and picture are set, because layoutBubbles works from the bubbles'
    // base sizes.
    layoutBubbles();
    m_questionWidget->hideMask();
    m_answerWidget->showMask();

    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    // The question bubble is the clip's owner, and playerStop tells the two steps apart by that
    // owner.
    player->setMedia(LuHomeworkMedia::serviceClipUrl(question.audioQuestion), m_questionWidget);
    // Talking before the clip starts: a clip that cannot play stops at once, inside play().
    m_questionWidget->startVoiceAnimation();
    player->play();
    qDebug("start play question");
    update();
}

void LuStudentWorkExampleWidget::playerStop(QWidget* owner)
{
    // A clip that cannot play reports a stop as well, so the example still moves on to the answer
    // and then to the problem page.
    if (owner == m_questionWidget) {
        qDebug("question end");
        m_questionWidget->stopVoiceAnimation();
        m_questionWidget->showMask();
        m_answerWidget->hideMask();
        const LuSubjectInfo question = LuStudentDataManager::instance()->currentSubjectInfo();
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        // Making the answer bubble the owner sends the next stop to the other branch, which ends
        // the example.
        player->setMedia(LuHomeworkMedia::serviceClipUrl(question.audioAnswer), m_answerWidget);
        m_answerWidget->startVoiceAnimation();
        qDebug("answer start");
        player->play();
    } else if (owner == m_answerWidget) {
        qDebug("answer end");
        m_answerWidget->stopVoiceAnimation();
        emit subjectFinished();
    }
}

void LuStudentWorkExampleWidget::answerDuration(QWidget* owner, qlonglong ms)
{
    // The question clip reports a duration too, but only the answer's length sets the recording
    // time.
    if (owner != m_answerWidget)
        return;
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The question is copied, changed and stored back whole, so its other fields are kept.
    // nextButtonClicked later carries it into the list.
    LuSubjectInfo question = store->currentSubjectInfo();
    question.recordSeconds = recordSecondsFor(ms);
    store->setCurrentSubjectInfo(question);
}

void LuStudentWorkExampleWidget::layoutBubbles()
{
    const QSize question = m_questionWidget->baseSize();
    const QSize answer = m_answerWidget->baseSize();
    m_questionWidget->setGeometry(scaled(202), scaled(154), scaled(question.width()), scaled(question.height()));
    // The answer follows the question's height: the question starts at 154, so 203 leaves a gap of
    // 49. A question 200 high ends at 354 and the answer starts at 403, before scaling.
    m_answerWidget->setGeometry(
        scaled(312), scaled(question.height() + 203), scaled(answer.width()), scaled(answer.height()));
}

void LuStudentWorkExampleWidget::resizeEvent(QResizeEvent* event)
{
    LuWorkQuestionPage::resizeEvent(event);
    layoutBubbles();
}

void LuStudentWorkExampleWidget::paintEvent(QPaintEvent* event)
{
    LuWorkQuestionPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float radius = 17;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 173, 31));
    // The badge and its caption share this rectangle, so the text stays centred in it at each
    // scale.
    const QRect badge(scaled(519), scaled(35), scaled(104), scaled(46));
    painter.drawRoundedRect(badge, radius, radius);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(25)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("示范"));
}
