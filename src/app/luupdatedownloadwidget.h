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
    int progress() const { return progressValue; }
    QString text() const { return progressText; }
    void setDownloadSucceeded(bool ok);
    bool downloadSucceeded() const { return succeeded; }
    LuTextListWidget* textList() const { return notesList; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool succeeded = false;
    int progressValue = 0;
    QString version;
    QString title;
    QString progressText;
    LuTextListWidget* notesList = nullptr;
    QScrollArea* notesScrollArea = nullptr;
};
