#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Swallows the Backspace, Enter and Space key presses of the whole application while the student is
// in the live class, the courseware page included; other keys and every key release pass.
// Installed at each entry into the class and removed when the class is left.
class WebEngineShortCutEventFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit WebEngineShortCutEventFilter(QObject* parent = nullptr);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};
