#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>

// What the speaker plays: sound files and the remote users' audio mixed into one stream of 16 kHz
// mono 16-bit samples, read by the playout. Never runs dry: silence fills the gaps. Used on the
// engine's audio thread only.
class LuRtcMixerDevice : public QIODevice {
    Q_OBJECT

public:
    explicit LuRtcMixerDevice(QObject* parent = nullptr);

    void setFile(int slot, const QByteArray& samples, bool loop);
    void stopFile(int slot);
    void pushRemote(quint32 uid, const QByteArray& samples);
    void removeRemote(quint32 uid);
    void removeAllRemotes();
    void setGain(double gain) { m_gain = gain; }
    void setRemoteMuted(bool muted) { m_remoteMuted = muted; }
    bool hasSources() const;
    // Mean square of each remote user's samples played since the last call.
    QHash<quint32, double> takeRemoteMeanSquares();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct File {
        QByteArray samples;
        int position = 0;
        bool loop = false;
    };
    struct Remote {
        QByteArray queue;
        bool primed = false;
        double sumSquares = 0;
        qint64 count = 0;
    };

    QHash<int, File> m_files;
    QHash<quint32, Remote> m_remotes;
    double m_gain = 1.0;
    bool m_remoteMuted = false;
};
