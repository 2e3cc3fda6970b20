#pragma once

#include "mine/luminemenuwidget.h"
#include "model/userdata.h"

class LuChartletButton;

// The personal centre's first page: six tiles (reward count, profile, class records, lesson hours,
// device test, About) and the sign-out button under them.
class LuStudentMineMenuWidget : public LuMineMenuWidget {
    Q_OBJECT

public:
    explicit LuStudentMineMenuWidget(QWidget* parent = nullptr);

    LuChartletButton* logoutButton() const { return m_logoutButton; }

public slots:
    void userDataChanged(const UserData& data);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void askLogout();

    LuChartletButton* m_logoutButton = nullptr;
};
