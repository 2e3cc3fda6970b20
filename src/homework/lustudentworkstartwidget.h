#pragma once

#include "homework/luworkcoverwidget.h"

// Page 0 of the homework work area: the homework's cover with the lesson's picture and names and
// the start button.
class LuStudentWorkStartWidget : public LuWorkCoverWidget {
    Q_OBJECT

public:
    explicit LuStudentWorkStartWidget(QWidget* parent = nullptr);

public slots:
    // The start button: downloads and reads the homework's work list.
    void startButtonClicked();
    // Fills picture and title from the stored homework record when it was fetched.
    void getHomeworkDetailFinished(bool ok, int code, const QString& message);
};
