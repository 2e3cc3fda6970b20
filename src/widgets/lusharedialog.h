#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QPushButton;

// The modal card on which a finished piece of homework is shared: a QR picture, a caption under it and a
// close button. It only shows; exec() always ends Rejected (close button or Escape).
class LuShareDialog : public QDialog {
    Q_OBJECT

public:
    explicit LuShareDialog(QWidget* parent = nullptr);
    ~LuShareDialog() override;

    // Drawn stretched into a square of 211 design pixels whose left edge is placed by the picture's own
    // half width: a picture made at the scaled size is centred.
    void setPixmap(const QPixmap& pixmap);
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int scaled(float d) const { return int(d * scale); }

    QString shareText;
    QPixmap qrPixmap;
    QPushButton* closeButton = nullptr;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float scale = 1.0f;
};
