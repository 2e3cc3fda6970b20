#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>

#include <functional>
#include <vector>

#include "platform/rtc/lurtctypes.h"

// An engine event receiver for tests: keeps a plain copy of every AgoraEvent it gets, with the
// thread it arrived on.
class AgoraEventRecorder : public QObject {
    Q_OBJECT

public:
    struct Entry {
        int type = 0;
        quint32 uid = 0;
        int value = 0; // elapsed, reason, muted, error, quality, state, total volume, ...
        int second = 0; // device type, width, rx quality, ...
        QByteArray text; // channel, message, device id, api name, data (null when none)
        std::vector<LuRtcVolumeInfo> speakers;
        bool hadPayload = false;
        QThread* thread = nullptr;
    };

    using QObject::QObject;

    QList<Entry> entries() const { return m_entries; }
    QList<Entry> entriesOf(int type) const;
    int count(int type) const { return entriesOf(type).size(); }
    void clear() { m_entries.clear(); }
    // Processes events until an entry of the type that satisfies the condition arrives.
    bool waitFor(int type, const std::function<bool(const Entry&)>& condition = nullptr, int timeoutMs = 5000);

signals:
    void received(int type);

protected:
    void customEvent(QEvent* event) override;

private:
    QList<Entry> m_entries;
};
