#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the preview of the current lesson ends; the reply gives its award count.
class LuStudentHttpPrepareEnd : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpPrepareEnd(QObject* parent = nullptr);

    // The lesson asked about: the data store's current lesson when the request is made, unless
    // set before the start.
    void setClassSchId(int classSchId) { m_classSchId = classSchId; }

signals:
    // The only answer; every failure comes as (false, 0).
    void httpEndPrepareFinished(bool ok, int awardCount);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
