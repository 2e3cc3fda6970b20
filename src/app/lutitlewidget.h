#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;

// The main window's title bar: a coloured strip with the minimise and quit buttons at its right
// end. The buttons' pictures come from the global style sheet through their object names.
class LuTitleWidget : public QWidget {
    Q_OBJECT

public:
    explicit LuTitleWidget(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);

signals:
    void quitSignal();
    void minimumSignnal();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_minButton = nullptr;
    QPushButton* m_quitButton = nullptr;
    QColor m_backgroundColor;
};
