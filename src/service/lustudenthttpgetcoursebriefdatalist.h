#pragma once

#include "service/lustudentrequestbase.h"

// Loads the lesson schedule (one page of at most 500 lessons) into the data store, then its total.
class LuStudentHttpGetCourseBriefDataList : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCourseBriefDataList(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
