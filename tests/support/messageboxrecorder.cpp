/*
 * Watches the application for message boxes being shown, notes each text and schedules the chosen
 * answer. The filter returns false throughout, so the box still gets its events.
 */
#include "support/messageboxrecorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

LuMessageBoxRecorder::LuMessageBoxRecorder(Answer answer)
    : m_answer(answer)
{
    QCoreApplication::instance()->installEventFilter(this);
}

LuMessageBoxRecorder::~LuMessageBoxRecorder()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool LuMessageBoxRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto* box = qobject_cast<LuMessageBox*>(watched);
    if (!box)
        return false;
    texts.append(LuMessageBoxDriver::read(box).text);
    // The Show event comes before the dialog's own loop runs, so the answer is left to a timer.
    // With the box as context, the timer lapses if the box is deleted first.
    if (m_answer == Reject) {
        QTimer::singleShot(0, box, [box] { box->reject(); });
    } else if (m_answer == Confirm) {
        QTimer::singleShot(50, box, [box] {
            if (!LuMessageBoxDriver::press(box, QStringLiteral("confirmButton")))
                LuMessageBoxDriver::press(box, QStringLiteral("wideButton"));
        });
    }
    return false;
}
