#pragma once

#include <QString>

class QWidget;

// Saves pictures of what a test shows, as PNG files under $LU_SCREENSHOT_DIR (default: the temporary
// folder of the test). Each function returns the file's path, or an empty text when nothing was saved.
class LuScreenshot {
public:
    static QString directory();
    // The widget as it renders itself (translucent parts stay transparent).
    static QString grabWidget(QWidget* widget, const QString& name);
    // The whole primary screen as the display shows it.
    static QString grabScreen(const QString& name);
};
