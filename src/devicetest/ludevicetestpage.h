#pragma once

#include "widgets/lunwidget.h"

class QComboBox;
class QPainter;
class AgoraDeviceManager;
class AgoraObject;
class LuChartletButton;

// What the camera, microphone and speaker pages of the device test share: the device list, the two
// answer buttons, the question with the answers' texts (given by the wizard), the id of the device
// the answers save, and the engine wrapper. A page acts on engine reports only while it is shown
// and testing; a report that reaches it otherwise is dropped with its payload.
class LuDeviceTestPage : public LuNWidget {
    Q_OBJECT

public:
    explicit LuDeviceTestPage(QWidget* parent = nullptr);
    // A page that is the engine's event receiver stops being it.
    ~LuDeviceTestPage() override;

    void setQuestionText(const QString& text);
    void setSuccessText(const QString& text);
    void setFailedText(const QString& text);
    QString questionText() const { return m_questionText; }
    QString successText() const { return m_successText; }
    QString failedText() const { return m_failedText; }
    QString currentDeviceId() const { return m_currentDeviceId; }
    bool isTesting() const { return m_testing; }

protected:
    // Whether an engine report is for this page now.
    bool acceptsEngineEvents() const;
    // Takes the engine wrapper and makes this page the receiver of the engine's reports.
    void takeEngineEvents();
    // Lists the manager's devices by name (a fully transparent 49 x 70 picture as each icon); the
    // first becomes the current device and is selected on the engine. Adding the first item also
    // runs the page's index slot with 0.
    void fillDeviceList(AgoraDeviceManager& manager);
    // The shaded one-button message of a page without devices. Shown once per filling of the list,
    // whoever asks again meanwhile (a start error of the missing camera, say).
    void showNoDeviceMessage(const QString& text, const QString& buttonText);
    // A text of the page in rgb(92,98,117), "Microsoft YaHei" of pixel size 30 (y factor), centred.
    void paintText(QPainter& painter, const QRect& rect, const QString& text, qreal letterSpacing, bool wordWrap);
    // Whether the list index, taken as unsigned, names an entry of the manager (a cleared list
    // reports -1).
    static bool isDeviceIndex(int index, const AgoraDeviceManager& manager);

    void resizeEvent(QResizeEvent* event) override;

    LuChartletButton* m_successButton = nullptr;
    LuChartletButton* m_failedButton = nullptr;
    QComboBox* m_deviceList = nullptr;
    QString m_questionText;
    QString m_currentDeviceId;
    QString m_successText;
    QString m_failedText;
    AgoraObject* m_agoraObject = nullptr;
    bool m_testing = false;

private:
    LuChartletButton* makeAnswerButton(const QString& name);
    void applyDeviceListStyle();

    bool m_noDeviceMessageShown = false;
};
