/*
 * Stacks a question and an answer bubble, each with its play button on, in a transparent widget.
 * Both bubbles grow with their texts, so updateLayout must run after the texts are set.
 */
#include "homework/luworkcommunicatewidget.h"

#include "homework/luworkanswerwidget.h"
#include "homework/luworkquestionwidget.h"

LuWorkCommunicateWidget::LuWorkCommunicateWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuWorkCommunicateWidget"));
    setBaseSize(533, 430);
    setStyleSheet(QStringLiteral("background:transparent;border-radius:0px"));
    m_questionWidget = new LuWorkQuestionWidget(this);
    m_questionWidget->setPlayerVisible(1);
    m_answerWidget = new LuWorkAnswerWidget(this);
    m_answerWidget->setPlayerVisible(1);
}

void LuWorkCommunicateWidget::updateLayout()
{
    const QSize question = m_questionWidget->baseSize();
    const QSize answer = m_answerWidget->baseSize();
    m_questionWidget->setGeometry(0, scaled(34), scaled(question.width()), scaled(question.height()));
    // Right-aligned within the 533 design width. Its top uses the height the question was just
    // given, so the question is placed first.
    m_answerWidget->setGeometry(scaled(533) - scaled(answer.width()), scaled(70) + m_questionWidget->height(),
        scaled(answer.width()), scaled(answer.height()));
    setBaseSize(533, question.height() + answer.height() + 60);
}
