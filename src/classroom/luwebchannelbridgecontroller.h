#pragma once

#include <QObject>
#include <QPointer>

class LuStudentLiveWidget;

// The courseware bridge: carries the courseware page's messages to the live class. One per process.
class LuWebChannelBridgeController : public QObject {
    Q_OBJECT

public:
    static LuWebChannelBridgeController* instance();

    LuStudentLiveWidget* liveWidget() const;

public slots:
    // Stores the live screen on which the bridge plays its animations; nothing else.
    void setLiveWidget(LuStudentLiveWidget* widget);

private:
    LuWebChannelBridgeController();

    QPointer<LuStudentLiveWidget> live;
};
