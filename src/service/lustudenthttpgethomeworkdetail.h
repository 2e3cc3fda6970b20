#pragma once

#include "model/lucourserecordinfo.h"
#include "service/lustudentrequestbase.h"

// The signed-in student's homework result of one lesson.
class LuStudentHttpGetHomeworkDetail : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetHomeworkDetail(QObject* parent = nullptr);

    void setClassSchId(int classSchId);
signals:
    // The only answer; a failure carries a default record.
    void httpRequestFinished(bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
