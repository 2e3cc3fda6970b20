#pragma once

#include "app/lucentralwidget.h"

class LuStudentLoginWidget;
class LuStudentWidget;
class LuStudentLiveWidget;
class LuLiveContainWidget;
class LuPreparePlayerWidget;

// The student client's page host. Page numbers: 0 sign-in page, 1 student frame, 2 live classroom
// (in its container), 3 lesson-preview player. Every page is created once, here, and lives until
// the main window is deleted.
class LuStudentCentralWidget : public LuCentralWidget {
    Q_OBJECT

public:
    enum Page { LoginPage = 0, StudentPage = 1, LivePage = 2, PreparePlayerPage = 3 };

    explicit LuStudentCentralWidget(QWidget* parent = nullptr);

    // Any number but 0 to 3 changes nothing.
    void setCurrentPage(int page) override;
    // The number of the current page; 0 when none of the four is current.
    int currentPage() override;

    QWidget* page(int page) const;

private:
    LuStudentLoginWidget* m_loginWidget = nullptr;
    LuStudentWidget* m_studentWidget = nullptr;
    LuStudentLiveWidget* m_liveWidget = nullptr;
    LuLiveContainWidget* m_liveContainWidget = nullptr;
    LuPreparePlayerWidget* m_preparePlayerWidget = nullptr;
};
