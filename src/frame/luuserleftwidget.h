#pragma once

#include <QList>

#include "core/luuseractionbuttonenum.h"
#include "widgets/lunroundrectwidget.h"

class QLabel;
class QPixmap;
class LuImageView;
class LuUserActionButton;

// The navigation bar of the student frame: the head picture, the name and the area buttons, one
// of which is selected.
class LuUserLeftWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuUserLeftWidget(QWidget* parent = nullptr);

    void addActionButton(
        LuUserActionButtonEnum action, const QString& caption, const QPixmap& normal, const QPixmap& selected);
    // The first button of that target, or null.
    LuUserActionButton* findButton(LuUserActionButtonEnum action) const;
    LuUserActionButtonEnum currentAction() const { return m_currentAction; }
    LuImageView* headImageView() const { return m_headImageView; }
    // Selects the target's buttons and deselects the others, without announcing it: nothing else
    // moves, no guard asks.
    void selectAction(LuUserActionButtonEnum action);
    QLabel* nameLabel() const { return m_nameLabel; }

signals:
    void sigActionButtonClicked(LuUserActionButtonEnum action);

public slots:
    // Clicks the first button of that target; nothing when there is none.
    void actionButtonClick(LuUserActionButtonEnum action);
    // Selects the target's buttons, deselects the others and announces the target.
    virtual void actionButonClicked(LuUserActionButtonEnum action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    LuImageView* m_headImageView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QList<LuUserActionButton*> m_buttons;
    LuUserActionButtonEnum m_currentAction = LuUserActionAttendClass;
};
