#include "engine/agoraeventdispatcher.h"

#include <QCoreApplication>

#include <memory>

#include "engine/agoraevent.h"

namespace {
const QEvent::Type s_envelopeType = QEvent::Type(QEvent::registerEventType());

// A report on its way to the GUI thread, with the receiver it was meant for.
class Envelope : public QEvent {
public:
    Envelope(const QPointer<QObject>& receiver, AgoraEvent* event)
        : QEvent(s_envelopeType)
        , receiver(receiver)
        , event(event)
    {
    }
    QPointer<QObject> receiver;
    std::unique_ptr<AgoraEvent> event;
};
} // namespace

AgoraEventDispatcher::~AgoraEventDispatcher()
{
    // Reports still queued are deleted here, payloads with them.
    QCoreApplication::removePostedEvents(this);
}

void AgoraEventDispatcher::post(const QPointer<QObject>& receiver, AgoraEvent* event)
{
    QCoreApplication::postEvent(this, new Envelope(receiver, event));
}

void AgoraEventDispatcher::customEvent(QEvent* event)
{
    if (event->type() != s_envelopeType)
        return;
    auto* envelope = static_cast<Envelope*>(event);
    if (QObject* receiver = envelope->receiver.data())
        QCoreApplication::sendEvent(receiver, envelope->event.get());
}
