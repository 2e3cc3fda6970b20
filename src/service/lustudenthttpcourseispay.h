#pragma once

#include "service/lustudentrequestbase.h"

// Asks whether the current lesson is already paid for.
class LuStudentHttpCourseIsPay : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpCourseIsPay(QObject* parent = nullptr);

    // The lesson asked about: the data store's current lesson when the request is made, unless
    // set before the start.
    void setClassSchId(int classSchId) { m_classSchId = classSchId; }

signals:
    // The only answer; a transport failure comes as (false, -1, "网络异常", false).
    void httpRequestFinished(bool ok, int code, const QString& message, bool isPay);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
