#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/lusingleton.h"
#include "model/lucourserecordinfo.h"

class QFile;
class LuHttpFileDownloader;
class LuHttpRequest;

// Sends the personal centre's service requests (user record, class records, and for the picked
// class its performance list, homework record and lesson detail), saves the edited profile (the
// new head picture uploaded first), downloads the picked lesson's work list so that its homework
// can be done again, and opens the lesson's preview video. Answers are stored in the data store
// before the matching signal; the pages read the store. GUI thread only.
class LuStudentMineController : public QObject, public LuSingleton<LuStudentMineController> {
    Q_OBJECT

public:
    // No overlay and no answer of its own: the request stores the record, and the data store's
    // userDataChanged carries it.
    void getUserInformation();
    // The lesson requests use the data store's mineSelectedClassSchId; wait overlay on.
    void getCourseRecordList();
    void getCoursePerformanceInfoList();
    void getHomeworkDetail();
    void getCourseDetail();
    // Saves the data store's editedPersonalInfo: its portrait, when not empty, is the local path of
    // a new head picture, uploaded before the profile. Wait overlay on.
    void uploadUserInformation();
    // Downloads and reads the work list of mineCourseHomeworkInfo. One run at a time: a call while
    // one runs is ignored, and the run answers once.
    void getSubjectInfo();
    bool isSubjectInfoBusy() const { return m_subjectBusy; }
    // Whether the last work list failed on the local disk (its file could not be made or written)
    // rather than on the network.
    bool subjectInfoWriteFailed() const { return m_subjectWriteFailed; }
    // Plays mineCourseDetailInfo's preview video on the preview page (central page 3).
    void playPreviewVideo();
    // The preview page's completion: "完成预习" over the shade, then the student frame.
    static void previewCompleted();

    // Largest work-list document and number of questions that are read.
    static constexpr qint64 s_maxWorkListBytes = 1024 * 1024;
    static constexpr int s_maxQuestions = 100;

signals:
    void sigGetCourseRecordListFinished(bool ok, int code, const QString& message);
    void sigGetCoursePerformanceInfoListFinished(bool ok, int code, const QString& message);
    void sigGetHomeworkDetailFinished(bool ok, int code, const QString& message);
    void sigGetCourseDetailFinished(bool ok, int code, const QString& message);
    void sigUploadUserInformationFinished(bool ok, int code, const QString& message);
    void sigGetSubjectInfoFinished(bool ok);

public slots:
    // The head picture's upload has answered (or no picture was to be uploaded).
    void uploadFinishedSlot(bool ok, int code, const QString& message, const QStringList& urls);

private slots:
    void onCourseRecordListFinished(bool ok, int code, const QString& message, const LuCourseRecordInfoList& list);
    void onCoursePerformanceInfoListFinished(
        bool ok, int code, const QString& message, const LuCoursePerformanceInfoList& list);
    void onHomeworkDetailFinished(bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info);
    void onCourseDetailFinished(bool ok, int code, const QString& message, const LuCourseDetailInfo& info);
    void onUploadUserInformationFinished(bool ok, int code, const QString& message);
    void onSubjectFileDownloaded(bool ok);

private:
    friend class LuSingleton<LuStudentMineController>;
    LuStudentMineController();
    ~LuStudentMineController() override;

    static void start(LuHttpRequest* request);
    void startProfileUpdate();
    void finishSubjectInfo(bool ok, const QString& logLine);

    LuHttpFileDownloader* m_downloader = nullptr;
    QFile* m_file = nullptr;
    bool m_subjectBusy = false;
    bool m_subjectWriteFailed = false;
    // A head picture is being uploaded: its answer must carry the picture's address.
    bool m_pictureUploading = false;
};
