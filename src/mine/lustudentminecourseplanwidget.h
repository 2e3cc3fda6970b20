#pragma once

#include <QUrl>

#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuWebEngineView;

// The lesson-hours page: the service's H5 purchase page for the signed-in student. The page's
// "errorOccuredInH5" with code 102 signs the student out.
class LuStudentMineCoursePlanWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineCoursePlanWidget(QWidget* parent = nullptr);

    // Loads the purchase page afresh with the saved user id and access token.
    void loadPurchasePage();
    // The purchase page's address: the `serverPurchase` base, "/pay/webpay?", "stuId=" and "&token="
    // with both values fully percent-encoded.
    static QUrl purchaseUrl();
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
