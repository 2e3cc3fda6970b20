#pragma once

#include "model/lucourserecordinfo.h"
#include "service/lustudentrequestbase.h"

// The detail of one scheduled lesson.
class LuStudentHttpGetCourseDetail : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCourseDetail(QObject* parent = nullptr);

    void setClassSchId(int classSchId);
signals:
    // The only answer; a failure carries a default record.
    void httpRequestFinished(bool ok, int code, const QString& message, const LuCourseDetailInfo& info);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
