#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the student enters the current lesson.
class LuStudentHttpEnterClass : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpEnterClass(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
