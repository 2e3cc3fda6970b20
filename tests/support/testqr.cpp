/*
 * Pads the image with white, saves it as a PNG in a temporary folder and lets the external zbarimg
 * program read it; a failed step gives an empty string.
 */
#include "support/testqr.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

QString LuTestQr::decode(const QImage& image, int margin)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QTemporaryDir folder;
    if (zbarimg.isEmpty() || !folder.isValid())
        return QString();
    QImage framed(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(margin, margin, image);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("qr.png"));
    if (!framed.save(path))
        return QString();
    QProcess zbar;
    zbar.start(zbarimg, { QStringLiteral("--raw"), QStringLiteral("-q"), path });
    // False also when zbarimg could not start. The folder is still in scope here, so the PNG
    // exists while zbarimg reads it.
    if (!zbar.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}
