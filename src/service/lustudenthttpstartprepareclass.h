#pragma once

#include "service/lustudentrequestbase.h"

// Tells the service that the preview of the current lesson begins.
class LuStudentHttpStartPrepareClass : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpStartPrepareClass(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
