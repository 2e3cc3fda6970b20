#pragma once

#include <QMetaType>
#include <QString>

// The result of the version check.
struct VersionData {
    int id = -1;
    int appId = 0;
    // Compared with the program's own build number.
    int buildId = -1;
    QString buildVersion;
    QString url;
    // Notes on the new version, one item per line.
    QString remark;
    bool forceUpdate = false;
    // Hexadecimal MD5 digest of the installer.
    QString fileMd5;
};

Q_DECLARE_METATYPE(VersionData)
