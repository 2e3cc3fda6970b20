#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/lusingleton.h"
#include "model/lucourserecordinfo.h"

class QFile;
class LuHttpFileDownloader;
struct LuCourseHomeworkInfo;

// Sends every service request of the after-class area and of the homework (class records and the
// latest lesson's performance list, the homework record, the work list, the upload of the recordings
// and the submission), stores the answers in the data store and tells the pages by signals. Shows
// the wait overlay while the student waits and the failure notices of the upload and submission.
//
// Each operation starts one chain; while a chain of the same kind runs, a further call is ignored
// (a double click starts nothing twice). A submission that succeeded is remembered until the homework
// record has been fetched after it, so that retrying never submits (and counts the award) twice.
// GUI thread only.
class LuStudentAfterClassController : public QObject, public LuSingleton<LuStudentAfterClassController> {
    Q_OBJECT

public:
    // The class records, then the performance list of the latest lesson; wait overlay on.
    void getCourseRecordList();
    // The homework record of the after-class lesson; wait overlay on.
    void getHomeworkDetail();
    // Downloads and reads the stored homework record's work list.
    void startHomework();
    // Uploads the recordings of the question list and submits the homework; wait overlay on.
    void uploadHomeworkAudio();
    // Fetches the homework record of the homework's lesson again; wait overlay on.
    void updateHomeworkDetail();
    // A new run of the homework starts at question 1: its next upload submits anew.
    void resetSubmission();
    // Whether the last work list failed on the local disk (its file could not be made or written)
    // rather than on the network.
    bool workListWriteFailed() const { return m_workListWriteFailed; }

    // Largest work-list document and number of questions that are read.
    static constexpr qint64 s_maxWorkListBytes = 1024 * 1024;
    static constexpr int s_maxQuestions = 100;

signals:
    void getPerfromanceInfoListFinished(bool ok, int code, const QString& message);
    void getSubjectInfoListFinished(bool ok);
    // The submission and the refresh after it succeeded; emitted only with true.
    void uploadHomeworkDetailFinished(bool ok, int code, const QString& message);
    void updateHomeworkDetailFinished(bool ok, int code, const QString& message);
    void getHomeworkDetailFinished(bool ok, int code, const QString& message);
    // The homework was handed in: its recordings are gone, and its answers can no longer change.
    void homeworkHandedIn();

public slots:
    void getCourseListFinished(bool ok, int code, const QString& message, const LuCourseRecordInfoList& list);
    void uploadFinished(bool ok, int code, const QString& message, const QStringList& urls);
    void uploadHomeworkDetailFinishedSlot(bool ok, int code, const QString& message, int awardCnt, float score);

private:
    friend class LuSingleton<LuStudentAfterClassController>;
    LuStudentAfterClassController();
    ~LuStudentAfterClassController() override;

    // The class schedule id of the homework's lesson: the personal centre's pick for origin 3, the
    // after-class lesson for origin 1, -1 before any origin is known.
    static int originClassSchId();
    void workListDownloaded(bool ok);
    void finishWorkList(bool ok, const QString& logLine);
    void fetchHomeworkDetail(
        int classSchId, bool* busy, void (LuStudentAfterClassController::*finished)(bool, int, const QString&));
    void refreshAfterSubmission();
    void failSubmission(const QString& logLine, int code);

    LuHttpFileDownloader* m_downloader = nullptr;
    QFile* m_file = nullptr;

    bool m_recordsBusy = false;
    bool m_detailBusy = false;
    bool m_workListBusy = false;
    bool m_workListWriteFailed = false;
    bool m_submitBusy = false;
    // The homework was submitted; only the refresh after it is still to succeed.
    bool m_submitted = false;
};
