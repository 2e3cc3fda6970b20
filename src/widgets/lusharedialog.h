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
    int scaled(float d) const { return int(d * m_scale); }

    QString m_shareText;
    QPixmap m_qrPixmap;
    QPushButton* m_closeButton = nullptr;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
};
