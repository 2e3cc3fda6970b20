#pragma once

#include <QString>

// The day's log files of every user of this test's profile, of one kind ("_debug.txt",
// "_error.txt"), one after the other.
QString readLogFiles(const QString& suffix);
