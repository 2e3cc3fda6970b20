#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

#include "core/luminemenubuttonenum.h"

// One tile of the personal-centre menu: an icon, an optional number above the caption and the
// caption. Clicking it reports its page id. Its factors follow its own size against 292 x 250.
class LuPersonalMenuButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LuPersonalMenuButton(QWidget* parent = nullptr);

    void setButtonId(int id);
    int buttonId() const { return m_id; }
    void setText(const QString& text);
    QString caption() const { return m_caption; }
    void setIcon(int top, const QPixmap& icon);
    // -1: no number.
    void setNumber(int number);
    int number() const { return m_number; }

signals:
    void sigButtonClicked(LuMineMenuButtonEnum id);

public slots:
    void slot_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_id = 0;
    int m_iconTop = 0;
    QPixmap m_icon;
    int m_number = -1;
    QString m_caption;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
};
