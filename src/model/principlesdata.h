#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One award rule of an in-class evaluation request, in the courseware's order: the first rule whose
// minimum the score reaches gives awardCount diamonds under its title.
struct PrinciplesData {
    QString title;
    float minimum = 0;
    int awardCount = 0;
};

using PrinciplesDataList = QList<PrinciplesData>;

Q_DECLARE_METATYPE(PrinciplesData)
