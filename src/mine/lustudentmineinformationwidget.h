#pragma once

#include "model/userdata.h"
#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuChartletButton;
class LuPersonalInfoRoundRectWidget;

// The profile page: the editable card and its save button. Leaving with unsaved edits asks
// whether to discard them.
class LuStudentMineInformationWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineInformationWidget(QWidget* parent = nullptr);

    LuPersonalInfoRoundRectWidget* personalInfoWidget() const { return m_card; }
    LuChartletButton* saveButton() const { return m_saveButton; }

    // The profile as it would be saved from the card, given the stored user record.
    LuPersonalInfo editedProfile(const UserData& stored) const;

signals:
    void sigBackClicked();

public slots:
    void saveButtonClicked();
    void titleLeftButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refill(const UserData& data);

    LuNTitleWidget* m_titleWidget = nullptr;
    LuPersonalInfoRoundRectWidget* m_card = nullptr;
    LuChartletButton* m_saveButton = nullptr;
    UserData m_restoreData;
};
