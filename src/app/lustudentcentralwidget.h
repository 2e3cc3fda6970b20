#pragma once

#include "app/lucentralwidget.h"

class LuStudentLoginWidget;
class LuStudentWidget;
class LuStudentLiveWidget;
class LuLiveContainWidget;
class LuPreparePlayerWidget;

// The student client's page host. Page numbers: 0 sign-in page, 1 student frame, 2 live classroom
// (in its container), 3 lesson-preview player. The sign-in page is made with the host, so that the
// window can come up with it; the other three follow together once the window has painted its
// first picture, or at once when anything asks for one of them first. Each page is made once and
// lives until the main window is deleted.
class LuStudentCentralWidget : public LuCentralWidget {
    Q_OBJECT

public:
    enum Page { LoginPage = 0, StudentPage = 1, LivePage = 2, PreparePlayerPage = 3 };

    explicit LuStudentCentralWidget(QWidget* parent = nullptr);

    // Any number but 0 to 3 changes nothing.
    void setCurrentPage(int page) override;
    // The number of the current page; 0 when none of the four is current.
    int currentPage() override;

    // The page of that number, made first when it does not exist yet; null for other numbers.
    QWidget* page(int page);
    bool hasAllPages() const;
    // Makes the pages after the sign-in page, in page order, unless they exist.
    void buildRemainingPages();

signals:
    // The pages after the sign-in page exist now.
    void pagesBuilt();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queueRemainingPages();

    LuStudentLoginWidget* m_loginWidget = nullptr;
    LuStudentWidget* m_studentWidget = nullptr;
    LuStudentLiveWidget* m_liveWidget = nullptr;
    LuLiveContainWidget* m_liveContainWidget = nullptr;
    LuPreparePlayerWidget* m_preparePlayerWidget = nullptr;
    bool m_buildQueued = false;
    bool m_building = false;
};
