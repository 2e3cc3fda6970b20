#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include "platform/rtc/lurtcengine.h"

class QComboBox;
class QWidget;

namespace devicetest {

// The engine reports that reach a widget, seen through an event filter: the widget's own handling
// runs after the filter, so a test can wait for a report to have been delivered.
class ReportWatcher : public QObject {
public:
    explicit ReportWatcher(QObject* watched);
    int count(int type) const;
    // Processes events until one more report of the type than `seen` has arrived.
    bool waitForMore(int type, int seen, int timeoutMs = 5000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> m_types;
};

// Counts the message boxes shown while it lives, and their texts. A test that expects none has
// them closed again (their one button pressed), so that it fails instead of waiting in the dialog.
class MessageBoxCounter : public QObject {
public:
    enum Shown { KeepOpen, CloseAgain };
    explicit MessageBoxCounter(Shown shown = KeepOpen);
    ~MessageBoxCounter() override;
    int shown() const { return m_texts.size(); }
    QStringList texts() const { return m_texts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Shown m_shown;
    QStringList m_texts;
};

// Engine calls made since the last LuRtcEngine::clearCalls() that begin with the prefix.
int callCount(const QString& prefix);
// The names a device list shows.
QStringList listedNames(const QComboBox* list);
// The index of the entry that shows the name, -1 when none.
int indexOfName(const QComboBox* list, const QString& name);
// Whether the engine lists a device of the type (LuRtc::DeviceType) with that id. Asking makes the
// engine notice a device that came or went, as its next poll would.
bool engineLists(int deviceType, const QString& id);
// Writes the server settings the tests use: the given API address of the release group.
void setServerApi(const QString& api);

} // namespace devicetest
