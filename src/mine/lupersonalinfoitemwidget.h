#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QLineEdit;
class QPushButton;
class LuImageView;

// One row of the profile card: a title, a value (a locked line edit, or the head picture in a
// picture row) and a round button on the right.
class LuPersonalInfoItemWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuPersonalInfoItemWidget(QWidget* parent = nullptr);

    // 0 picture row (786 x 115, with a picture view); 1 text row and 2 choice row (786 x 101).
    void setItemType(int type);
    int itemType() const { return m_type; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_lineEdit; }
    LuImageView* imageView() const { return m_imageView; }
    QPushButton* rightButton() const { return m_rightButton; }
    void setRightButtonPixmap(const QPixmap& pixmap);

signals:
    void sigRightButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_type = 1;
    QString m_title;
    QLineEdit* m_lineEdit = nullptr;
    LuImageView* m_imageView = nullptr;
    QPushButton* m_rightButton = nullptr;
};
