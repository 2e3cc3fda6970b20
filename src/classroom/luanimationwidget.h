#pragma once

#include <QWidget>

// The classroom animation overlay, one per process. It lets every input through to the screen
// beneath. The main window adopts it and keeps it over its whole area.
class LuAnimationWidget : public QWidget {
    Q_OBJECT

public:
    // Created on first use without parent.
    static LuAnimationWidget* instance();
    // Deletes the overlay unless it has already gone with its parent.
    static void destroyInstance();

private:
    explicit LuAnimationWidget(QWidget* parent = nullptr);
};
