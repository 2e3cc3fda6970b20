#pragma once

#include <QUrl>

#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuWebEngineView;

// The user service agreement, the service's H5 page "/pay/customerrules".
class LuStudentMineAgreementWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineAgreementWidget(QWidget* parent = nullptr);

    void loadAgreementPage();
    static QUrl agreementUrl();
    // Empties the view (the next visit loads the page afresh).
    void clearPage();
    LuWebEngineView* webView() const { return m_webView; }

signals:
    void sigBackClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNTitleWidget* m_titleWidget = nullptr;
    LuWebEngineView* m_webView = nullptr;
};
