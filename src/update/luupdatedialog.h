#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include "model/versiondata.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class LuUpdateDetailWidget;
class LuUpdateDownloadWidget;
class LuUpdateHintWidget;

// The modal offer of a newer build: a frameless, draggable dialog with a figure above a rounded body and
// three pages (detail, download, abandon). exec() ends Accepted once the installer is ready and Rejected
// when the student declines; "立即更新" starts the download through LuVersionManageController.
class LuUpdateDialog : public QDialog {
    Q_OBJECT

public:
    // Numbers of setCurrentPage(); the stack holds the pages in the order detail, download, abandon.
    enum Page { DetailPage = 0, AbandonPage = 1, DownloadPage = 2 };

    explicit LuUpdateDialog(QWidget* parent = nullptr);

    void setVersionData(const VersionData& data);
    void setForceUpdate(bool on);
    void setVersion(const QString& text);
    // Splits the notes at every "\n", keeping empty parts, for the detail and download pages.
    void setRemark(const QString& text);
    void setEnglishTexts();
    LuUpdateDownloadWidget* downloadPage() const { return m_downloadWidget; }
    // 0 detail, 1 abandon, 2 download; other values change nothing.
    void setCurrentPage(int page);
    // The number of the page shown, as setCurrentPage() counts.
    int currentPage() const;

signals:
    void downloadStart();
    // The student closed the dialog on the download page; the download itself goes on.
    void downloadStop();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeClicked();
    void updateClicked();
    void continueClicked();
    int scaled(float d) const { return int(d * m_scale); }

    VersionData m_versionData;
    bool m_forceUpdate = false;
    QString m_version;
    QString m_remark;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_figureLabel = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    LuUpdateDetailWidget* m_detailWidget = nullptr;
    LuUpdateDownloadWidget* m_downloadWidget = nullptr;
    LuUpdateHintWidget* m_abandonWidget = nullptr;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
