#pragma once

#include <QList>
#include <QString>

// One homework question with the student's answer.
struct LuSubjectInfo {
    // 1-based position in its homework.
    int number = 0;
    QString image;
    QString audioQuestion;
    QString audioAnswer;
    QString question;
    QString answer;
    bool sentence = false;
    int recordSeconds = 0;
    // Speech score of the answer; -1.0 means not scored.
    float score = -1.0f;
    // Local path of the MP3 file of the answer.
    QString recordPath;
};

using LuSubjectInfoList = QList<LuSubjectInfo>;
