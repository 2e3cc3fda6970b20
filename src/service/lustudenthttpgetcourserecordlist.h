#pragma once

#include "model/lucourserecordinfo.h"
#include "service/lustudentrequestbase.h"

// The signed-in student's attended classes (one page of at most 500).
class LuStudentHttpGetCourseRecordList : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCourseRecordList(QObject* parent = nullptr);

signals:
    // The only answer; a failure carries an empty list.
    void httpRequestFinished(bool ok, int code, const QString& message, const LuCourseRecordInfoList& list);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
