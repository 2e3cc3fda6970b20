#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QScrollArea;
class LuChartletButton;
class LuTextListWidget;

// First page of the update dialog: title and new version, the release notes and the buttons "稍后再试" and
// "立即更新". The setters only store; the next painting or resize shows the value (a forced update hides the
// later button at the next resize).
class LuUpdateDetailWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuUpdateDetailWidget(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setVersion(const QString& text);
    void setForceUpdate(bool on);
    LuTextListWidget* textList() const { return m_notesList; }
    LuChartletButton* laterButton() const { return m_laterChartlet; }
    LuChartletButton* updateButton() const { return m_updateChartlet; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_forceUpdate = false;
    QString m_version;
    QString m_title;
    LuTextListWidget* m_notesList = nullptr;
    LuChartletButton* m_laterChartlet = nullptr;
    LuChartletButton* m_updateChartlet = nullptr;
    QScrollArea* m_notesScrollArea = nullptr;
};
