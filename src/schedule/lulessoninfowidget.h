#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QPushButton;

// One painted row of the notice list: the number, the Chinese name, the English name cut with an
// ellipsis where the row ends, and a lock or an arrow picture.
class LuLessonInfoWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuLessonInfoWidget(QWidget* parent = nullptr);

    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    int number() const { return m_number; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setNumber(int number);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // The subtitle as the row draws it: whole, or cut to fit beside the title.
    QString drawnSubtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont rowFont(float pixelSize) const;

    int m_number = 0;
    QString m_title;
    QString m_subtitle;
    bool m_locked = false;
    QPushButton* m_iconButton = nullptr;
};
