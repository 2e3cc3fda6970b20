#pragma once

#include <QObject>

// The object that the courseware page reaches through its web channel as "LuWebChannelBridge".
// Its parent is the courseware panel; it lives as long as the panel.
class LuWebChannelBridge : public QObject {
    Q_OBJECT

public:
    explicit LuWebChannelBridge(QObject* parent = nullptr);

public slots:
    // One JSON message of the courseware for the bridge controller. Acts only in class, while the
    // panel's page is of one of the service's origins.
    void postMessage(const QString& text);

protected:
    // The page may call every public slot, deleteLater included: a deferred delete is refused, and
    // the bridge goes only with its panel.
    bool event(QEvent* event) override;
};
