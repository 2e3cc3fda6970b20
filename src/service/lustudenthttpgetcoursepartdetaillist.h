#pragma once

#include "service/lustudentrequestbase.h"

// Loads the lessons of one course into the data store.
class LuStudentHttpGetCoursePartDetailList : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetCoursePartDetailList(QObject* parent = nullptr);

    void setCourseId(int courseId);
public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_courseId = -1;
};
