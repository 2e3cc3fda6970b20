#pragma once

#include "service/luhttperrordelegate.h"

// Reacts to the answers of the preview and class-entry requests: code 2001 (no lesson hours left)
// offers the lesson-hours page, a failed transport and other server errors are reported. Code 102
// is left to the token-error delegate, which signs the student out.
class LuStudentNetCourseEmptyDelegate : public LuHttpErrorDelegate {
    Q_OBJECT

public:
    explicit LuStudentNetCourseEmptyDelegate(QObject* parent = nullptr);

    void onError(bool ok, int errorCode, const QString& errorMessage) override;

    static constexpr int s_courseEmptyCode = 2001;
};
