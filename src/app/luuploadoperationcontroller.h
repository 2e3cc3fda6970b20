#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "core/lusingleton.h"

struct LuOperatingDetail;

// Sends operation reports to the service without waiting for their answer, and uploads the day's
// error log, reporting the uploaded file's address afterwards. One per process; GUI thread only.
class LuUploadOperationController : public QObject, public LuSingleton<LuUploadOperationController> {
    Q_OBJECT

public:
    // Returns at once; a failed report is neither retried nor shown.
    void uploadOperation(const LuOperatingDetail& detail);
    // Returns at once. Does nothing when there is no error log, or while an upload of it runs.
    void uploadErrorLog();

private:
    friend class LuSingleton<LuUploadOperationController>;

    LuUploadOperationController();
    ~LuUploadOperationController() override = default;

    // Removes upload copies of the user's error log that no running upload holds: a copy left by a
    // failed upload must not block the later ones, as the logger never overwrites a copy.
    void removeStaleCopies() const;

    // The key of an upload copy in m_uploading: its canonical path.
    static QString uploadKey(const QString& path);

    // Upload copies whose upload is running, by uploadKey.
    QSet<QString> m_uploading;
};
