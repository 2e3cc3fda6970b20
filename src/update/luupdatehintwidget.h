#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class LuChartletButton;

// Third page of the update dialog: asks whether to give up the running download ("确定") or go on ("取消").
class LuUpdateHintWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuUpdateHintWidget(QWidget* parent = nullptr);

    void setFirstLine(const QString& text);
    void setSecondLine(const QString& text);
    LuChartletButton* confirmButton() const { return m_abandonButton; }
    LuChartletButton* cancelButton() const { return m_continueButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_firstLine;
    QString m_secondLine;
    LuChartletButton* m_abandonButton = nullptr;
    LuChartletButton* m_continueButton = nullptr;
};
