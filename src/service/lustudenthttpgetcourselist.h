#pragma once

#include "service/lustudentrequestbase.h"

// Loads the courses of the lesson-notice area into the data store.
class LuStudentHttpGetCourseList : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCourseList(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
