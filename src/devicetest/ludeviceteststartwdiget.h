#pragma once

#include <QPixmap>

#include "widgets/lunwidget.h"

class LuChartletButton;

// The first page of the device test: what to prepare, and the button that starts the test.
class LuDeviceTestStartWdiget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuDeviceTestStartWdiget(QWidget* parent = nullptr);

    void setPromptText(const QString& text);
    void setButtonText(const QString& text);
    QString promptText() const { return m_promptText; }
    LuChartletButton* startButton() const { return m_startButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuChartletButton* m_startButton = nullptr;
    QPixmap m_avatarPixmap;
    QString m_promptText;
    QString m_buttonText;
};
