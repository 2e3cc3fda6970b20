#pragma once

#include <QLabel>

// The page counter strip at the bottom of a web view: a translucent grey band with a centred text.
class LuPageInfoLabel : public QLabel {
    Q_OBJECT

public:
    explicit LuPageInfoLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
