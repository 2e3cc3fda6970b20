#pragma once

#include <QLineEdit>

// A single-line field that reports Return and Enter; the key then goes on to QLineEdit's own
// handling. No context menu.
class NEnterLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit NEnterLineEdit(QWidget* parent = nullptr);

signals:
    void sigEnter();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
