#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the student leaves the current lesson.
class LuStudentHttpEndClass : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpEndClass(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
