#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QScrollArea;
class LuTextListWidget;

// Second page of the update dialog: title and version, the release notes, a progress bar and the text under
// it. The version check feeds the progress and the outcome of the download; nothing here resets them.
class LuUpdateDownloadWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuUpdateDownloadWidget(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setVersion(const QString& text);
    // Not clamped: the bar is drawn percent x 4 design pixels long. Also sets the text "正在下载<percent>%".
    void setProgress(int percent);
    void setProgressText(const QString& text);
    int progress() const { return m_progressValue; }
    QString text() const { return m_progressText; }
    void setDownloadSucceeded(bool ok);
    bool downloadSucceeded() const { return m_succeeded; }
    LuTextListWidget* textList() const { return m_notesList; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_succeeded = false;
    int m_progressValue = 0;
    QString m_version;
    QString m_title;
    QString m_progressText;
    LuTextListWidget* m_notesList = nullptr;
    QScrollArea* m_notesScrollArea = nullptr;
};
