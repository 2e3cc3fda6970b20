#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Watches the system's power broadcasts for the whole run: a suspend during a live class quits the
// class, and the resume after it asks whether to join the class again. Installed on the
// application by the live-class controller; starts the platform's sleep source. GUI thread only.
class SysSleepEventFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit SysSleepEventFilter(QObject* parent = nullptr);

    // Never stops a message.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // True from a suspend that came during a live class until the next resume.
    bool isSuspendedInClass() const;

private:
    void onResumeAfterClass();

    bool m_suspendedInClass = false;
};
