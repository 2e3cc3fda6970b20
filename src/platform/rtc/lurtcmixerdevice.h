#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <vector>

// What the speaker plays: sound files and the remote users' audio mixed into one stream of 16 kHz
// mono 16-bit samples, read by the playout. Never runs dry: silence fills the gaps. Used on the
// engine's audio thread, except pushRemote: the remote blocks come from the network thread into an
// inbox that the reads (and drainInbox) take in whole, so that no block costs a call across threads.
class LuRtcMixerDevice : public QIODevice {
    Q_OBJECT

public:
    explicit LuRtcMixerDevice(QObject* parent = nullptr);

    void setFile(int slot, const QByteArray& samples, bool loop);
    void stopFile(int slot);
    // Any thread.
    void pushRemote(quint32 uid, const QByteArray& samples);
    // Whether a remote block came since the last call. Any thread.
    bool takeFed() { return m_fed.exchange(false); }
    // Moves what came from the network into the play queues.
    void drainInbox();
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
        // Samples from `head` on are still to play; the played ones go in one move now and then.
        QByteArray queue;
        int head = 0;
        bool primed = false;
        double sumSquares = 0;
        qint64 count = 0;
    };

    void append(quint32 uid, const QByteArray& samples);

    QMutex m_inboxMutex;
    QList<QPair<quint32, QByteArray>> m_inbox;
    std::atomic<bool> m_fed { false };
    std::vector<int> m_mix;
    QHash<int, File> m_files;
    QHash<quint32, Remote> m_remotes;
    double m_gain = 1.0;
    bool m_remoteMuted = false;
};
