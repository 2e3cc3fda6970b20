#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the student enters the current lesson.
class LuStudentHttpEnterClass : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpEnterClass(QObject* parent = nullptr);

    // The lesson asked about: the data store's current lesson when the request is made, unless
    // set before the start.
    void setClassSchId(int classSchId) { m_classSchId = classSchId; }

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
