#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the student leaves the lesson that was current when the request was made
// (the request is sent later, on the request thread, when the store may hold another lesson).
class LuStudentHttpEndClass : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpEndClass(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
};
