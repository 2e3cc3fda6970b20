#pragma once

#include <QMainWindow>

#include "core/lusingleton.h"

class QMoveEvent;
class LuCentralWidget;

// The program's one frameless top-level window and the parent of every dialog. It holds the
// central page host, owns the wait overlay and the classroom animation overlay, and keeps the
// display and the system awake while the program runs.
class LuMainWindow : public QMainWindow, public LuSingleton<LuMainWindow> {
    Q_OBJECT

public:
    // instance() creates the window without parent on the first call; deleteInstance() (the same as
    // destroyInstance()) deletes it with its pages and overlays.
    static void deleteInstance() { destroyInstance(); }

    void setCentralWidget(LuCentralWidget* widget);
    LuCentralWidget* centralWidget() const;
    // 0 before a page host is set.
    int titleHeight() const;

    // Does nothing before a page host is set.
    void setCurrentPage(int page);
    void showWait();
    void hideWait();
    void setShade(bool on);
    // Takes the primary screen's available geometry and shows the window.
    void showOnWorkArea();

public slots:
    void showMinimizeSlot();
    // Asks whether to quit, over the shade; "是" ends the event loop with 0.
    void quitSlot();

signals:
    void moved();
    void moveSignal(QMoveEvent* event);
    void minimizeSignal();
    void mainWindowShowSignal();
    void mainWindowHideSignal();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class LuSingleton<LuMainWindow>;

    explicit LuMainWindow(QWidget* parent = nullptr);
    ~LuMainWindow() override;

    LuCentralWidget* m_central = nullptr;
};
