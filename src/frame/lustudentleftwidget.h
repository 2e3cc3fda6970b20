#pragma once

#include "frame/luuserleftwidget.h"

struct UserData;

// The student's navigation bar: the four area buttons, the student's picture and English name,
// and the guards that keep a running device test or homework from being left by accident.
class LuStudentLeftWidget : public LuUserLeftWidget {
    Q_OBJECT

public:
    explicit LuStudentLeftWidget(QWidget* parent = nullptr);

public slots:
    void actionButonClicked(LuUserActionButtonEnum action) override;
    void userDataChanged(UserData& user);

private:
    // Keeps a copy of the downloaded head picture as the user's head picture file.
    void copyHeadImage(const QString& url, const QString& localPath);
};
