#pragma once

#include "widgets/lunwidget.h"

class LuDeviceTestWidget;
class LuNTitleWidget;

// The personal centre's device-test page: a title bar over the device-test wizard. While it runs,
// the data store's device-testing flag keeps the navigation bar on this page; leaving before the
// end asks first. A speaker test never outlives the page: it stops when the page is hidden.
class LuStudentMineDeviceTestWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineDeviceTestWidget(QWidget* parent = nullptr);

    // Called by the personal centre each time the page is selected, before it is shown: sets the
    // device-testing flag and puts the wizard back to its start page.
    void startTest();
    LuDeviceTestWidget* deviceTestWidget() const { return m_deviceTestWidget; }

signals:
    void sigBacktoMineMenu();

public slots:
    void slotBackButtonClicked();
    void slotDeviceTestComplete();

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopSpeakerTest();

    LuNTitleWidget* m_titleWidget = nullptr;
    LuDeviceTestWidget* m_deviceTestWidget = nullptr;
};
