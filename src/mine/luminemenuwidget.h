#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include "core/luminemenubuttonenum.h"
#include "widgets/lunwidget.h"

class LuPersonalMenuButton;

// A grid of menu tiles, three to a row, each reporting its page id.
class LuMineMenuWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuMineMenuWidget(QWidget* parent = nullptr);

    void addButton(LuMineMenuButtonEnum id, const QString& caption, const QPixmap& icon, int iconTop, int number);
    // The first tile of that id, or null.
    LuPersonalMenuButton* button(int id) const;
    const QList<LuPersonalMenuButton*>& buttons() const { return m_buttons; }

signals:
    void sigButtonClicked(LuMineMenuButtonEnum id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QList<LuPersonalMenuButton*> m_buttons;
};
