#pragma once

#include <QList>
#include <QString>

// What the PulseAudio server says about its devices: descriptions, which sources are monitors and
// the default sink and source. One blocking round trip per query (a few milliseconds); any thread.
class LuPulseInfo {
public:
    struct Device {
        QString name;
        QString description;
        bool monitor = false;
    };

    // False when no server answered; the lists are then empty.
    bool query();

    QString defaultSink() const { return m_defaultSink; }
    QString defaultSource() const { return m_defaultSource; }
    QList<Device> sinks() const { return m_sinks; }
    QList<Device> sources() const { return m_sources; }
    // The description of a sink or source, or the name itself when the server does not know it.
    QString description(const QString& name) const;
    bool isMonitor(const QString& name) const;

private:
    QString m_defaultSink;
    QString m_defaultSource;
    QList<Device> m_sinks;
    QList<Device> m_sources;
};
