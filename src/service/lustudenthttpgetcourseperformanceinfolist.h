#pragma once

#include "model/lucourserecordinfo.h"
#include "service/lustudentrequestbase.h"

// Every student's result in one lesson. The signed-in student's own entry comes first and is the
// only one marked isCurrentStudent; a list without it has no entry marked.
class LuStudentHttpGetCoursePerformanceInfoList : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCoursePerformanceInfoList(QObject* parent = nullptr);

    void setClassSchId(int classSchId);
signals:
    // The only answer; a failure carries an empty list.
    void httpRequestFinished(bool ok, int code, const QString& message, const LuCoursePerformanceInfoList& list);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
