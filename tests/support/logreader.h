#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The day's log files of every user of this test's profile, of one kind ("_debug.txt",
// "_error.txt"), one after the other.
QString readLogFiles(const QString& suffix);

// Every file under the user's folders of this process (home, XDG folders, temporary folder) that
// holds the bytes.
QStringList filesHolding(const QByteArray& text);
