#pragma once

#include <QObject>
#include <QPointer>

#include "core/lusingleton.h"

class AgoraEvent;

// The one long-lived object on the GUI thread through which every engine report reaches its
// receiver. A report is posted here together with a guarded pointer to the receiver it was meant
// for; when it comes up, it is delivered only if that receiver still exists, and it is freed with
// its payload in every case.
class AgoraEventDispatcher : public QObject, public LuSingleton<AgoraEventDispatcher> {
    Q_OBJECT

public:
    // instance(): made on the first call, which must come from the GUI thread. destroyInstance()
    // drops every report not yet delivered.

    // Any thread. Takes the event.
    void post(const QPointer<QObject>& receiver, AgoraEvent* event);

protected:
    void customEvent(QEvent* event) override;

private:
    friend class LuSingleton<AgoraEventDispatcher>;
    AgoraEventDispatcher() = default;
    ~AgoraEventDispatcher() override;
};
