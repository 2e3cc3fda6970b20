#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

#include "core/luuseractionbuttonenum.h"

// One navigation button of the student frame's bar: a picture over a caption, light blue while
// selected. setSelected only stores the flag; callers follow it with updateStyle.
class LuUserActionButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LuUserActionButton(QWidget* parent = nullptr);

    void setAction(LuUserActionButtonEnum action);
    LuUserActionButtonEnum action() const;
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setNormalPixmap(const QPixmap& pixmap);
    void setSelectedPixmap(const QPixmap& pixmap);
    void setSelected(bool selected);
    bool isSelected() const;
    // Applies the style at once.
    void setCornerRadii(int topLeft, int topRight, int bottomRight, int bottomLeft);
    void updateStyle();

signals:
    void sigClick(LuUserActionButtonEnum action);

public slots:
    void slot_click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuUserActionButtonEnum m_action = LuUserActionAttendClass;
    QPixmap m_normalPixmap;
    QPixmap m_selectedPixmap;
    QString m_text;
    int m_topLeftRadius = 0;
    int m_topRightRadius = 0;
    int m_bottomRightRadius = 0;
    int m_bottomLeftRadius = 0;
    bool m_selected = false;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
};
