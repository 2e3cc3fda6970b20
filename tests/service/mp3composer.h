#pragma once

#include <QByteArray>
#include <QList>

namespace lutest {

// Joins MPEG audio layer III files into one, as the service composes a student's work from the
// recordings of a homework. Each file's tags (ID3v2 in front, ID3v1 at the end) and its VBR
// information frame ("Xing"/"Info", "VBRI") are dropped, since they describe that file alone: a
// player would take the first file's length for the whole. The audio frames follow one another
// behind one new "Xing" frame that counts them all, with their bytes and a seek table, so that
// players read the length of the whole work.
class Mp3Composer {
public:
    // The joined file; empty when no file holds an audio frame. Bytes that are not frames, and
    // frames of another MPEG version or sample rate than the first one, are left out.
    static QByteArray compose(const QList<QByteArray>& files);
};

} // namespace lutest
