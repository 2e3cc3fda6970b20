#pragma once

#include <QWidget>

// Five level bars of the local microphone: grey, lit yellow one per 36 of the level (0 to 255).
class LuVolumeAnimation : public QWidget {
    Q_OBJECT

public:
    explicit LuVolumeAnimation(QWidget* parent = nullptr);

    int level() const { return m_level; }

public slots:
    void onVolumeChanged(int level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_level = 0;
};
