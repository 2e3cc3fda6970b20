#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

// A picture label: a local picture, a network picture through the picture cache, or a default
// picture while no other one is available. Pictures are stretched to a fixed size and loaded from
// their files again whenever they are shown; only pictures built into the program (":/" paths), which
// never change, are shared scaled between the views that show them at one size.
// The view watches its current URL at the picture cache, which hands it that picture alone.
class LuImageView : public QLabel {
    Q_OBJECT

public:
    explicit LuImageView(QWidget* parent = nullptr);
    ~LuImageView() override;

    // Shows the picture of a URL from the cache, or the default picture until its download ends.
    void setNetUrl(const QString& url);
    void setDefaultImage(const QString& path, int width, int height);
    QString imagePath() const;
    QString netUrl() const;
    // A head picture fills its square by keeping the picture's middle (cut to the label's shape)
    // rather than stretching the whole picture; other pictures are stretched. Off at first.
    void setCropToFill(bool crop);
    bool cropsToFill() const { return m_cropToFill; }

public slots:
    // Shows a local picture stretched to the label. False when the file does not load; the label
    // then keeps its previous picture and path.
    bool setImagePath(const QString& path);
    // A download of the picture cache has finished; only the view's own URL is taken.
    void netWorkPictureDownLoadFinished(const QString& url, const QString& localPath);

signals:
    // The view's own URL has just been shown from its downloaded file.
    void netPictureDownLoadFinished(const QString& url, const QString& localPath);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The one place where the picture cache is asked: the local file of an already downloaded
    // picture, or "" when the cache has none yet (it then downloads it and announces it).
    QString cachedPicturePath(const QString& url) const;
    bool showDefaultImage();
    // The picture at path brought to size with smooth scaling (stretched, or its centre cut to the
    // shape of size first when crop is true); false when it does not load.
    static bool scaledPicture(const QString& path, const QSize& size, bool crop, QPixmap* scaled);
    void watch(const QString& url);
    void unwatch(const QString& url);

    QString m_currentNetUrl;
    QString m_currentImagePath;
    QString m_defaultImagePath;
    QSize m_defaultImageSize;
    bool m_cropToFill = false;
};
