/*
 * Mixes file samples and per-user queues into one 16-bit stream at each read. pushRemote only
 * fills an inbox under a mutex; readData and removeRemote drain it into the queues, which are used
 * without a lock and so must stay on the reading thread. A user's queue plays once it is primed,
 * and its squares are summed while it plays, for takeRemoteMeanSquares to collect and reset.
 */
#include "platform/rtc/lurtcmixerdevice.h"

#include <QMutexLocker>

#include <cstring>

namespace {
// A remote stream starts playing once this much is queued, and never queues more than the cap;
// the oldest samples give way, so that the delay stays bounded.
constexpr int s_primeBytes = 16000 * 2 * 60 / 1000;
// Half a second, 16000 bytes; the starting cushion above is 60 ms, 1920 bytes.
constexpr int s_maxQueueBytes = 16000 * 2 / 2;
} // namespace

LuRtcMixerDevice::LuRtcMixerDevice(QObject* parent)
    : QIODevice(parent)
{
}

void LuRtcMixerDevice::setFile(int slot, const QByteArray& samples, bool loop)
{
    m_files.insert(slot, File { samples, 0, loop });
}

void LuRtcMixerDevice::stopFile(int slot)
{
    m_files.remove(slot);
}

void LuRtcMixerDevice::pushRemote(quint32 uid, const QByteArray& samples)
{
    {
        QMutexLocker locker(&m_inboxMutex);
        m_inbox.append(qMakePair(uid, samples));
    }
    // Set after the block is queued, so that whoever sees the flag finds the block in the inbox.
    m_fed = true;
}

void LuRtcMixerDevice::drainInbox()
{
    QList<QPair<quint32, QByteArray>> blocks;
    {
        QMutexLocker locker(&m_inboxMutex);
        if (m_inbox.isEmpty())
            return;
        // Swapping keeps the lock short: the copying below does not hold up pushRemote.
        blocks.swap(m_inbox);
    }
    for (const auto& block : qAsConst(blocks))
        append(block.first, block.second);
}

void LuRtcMixerDevice::append(quint32 uid, const QByteArray& samples)
{
    Remote& remote = m_remotes[uid];
    // Room for the queue at its cap and what was played before it, kept while the user stays.
    if (remote.queue.capacity() == 0)
        remote.queue.reserve(2 * s_maxQueueBytes + s_primeBytes);
    int queued = remote.queue.size() - remote.head;
    // The played part goes before the queue would grow past twice its cap.
    if (remote.head > 0 && queued + samples.size() > s_maxQueueBytes) {
        remote.queue.remove(0, remote.head);
        remote.head = 0;
    } else if (remote.head >= s_maxQueueBytes) {
        remote.queue.remove(0, remote.head);
        remote.head = 0;
    }
    remote.queue.append(samples);
    queued = remote.queue.size() - remote.head;
    if (queued > s_maxQueueBytes) {
        // An even number of bytes goes, so that 16-bit samples stay whole: 17280 queued drops
        // 1280, and an odd excess of 1001 would drop 1000.
        remote.queue.remove(0, remote.head + ((queued - s_maxQueueBytes) & ~1));
        remote.head = 0;
        queued = remote.queue.size();
    }
    if (queued >= s_primeBytes)
        remote.primed = true;
}

void LuRtcMixerDevice::removeRemote(quint32 uid)
{
    // Blocks still in the inbox would otherwise bring the user back at the next read.
    drainInbox();
    m_remotes.remove(uid);
}

void LuRtcMixerDevice::removeAllRemotes()
{
    {
        QMutexLocker locker(&m_inboxMutex);
        m_inbox.clear();
    }
    m_remotes.clear();
}

// Counts queues that are not primed yet, but not blocks still in the inbox; drain it first to
// include them.
bool LuRtcMixerDevice::hasSources() const
{
    if (!m_files.isEmpty())
        return true;
    for (const Remote& remote : m_remotes) {
        if (remote.queue.size() > remote.head)
            return true;
    }
    return false;
}

QHash<quint32, double> LuRtcMixerDevice::takeRemoteMeanSquares()
{
    QHash<quint32, double> levels;
    for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
        levels.insert(it.key(), it->count > 0 ? it->sumSquares / double(it->count) : 0.0);
        it->sumSquares = 0;
        it->count = 0;
    }
    return levels;
}

qint64 LuRtcMixerDevice::readData(char* data, qint64 maxSize)
{
    const int samples = int(maxSize / 2);
    if (samples <= 0)
        return 0;
    drainInbox();
    std::vector<int>& mix = m_mix;
    mix.assign(size_t(samples), 0);

    for (auto it = m_files.begin(); it != m_files.end();) {
        File& file = *it;
        const auto* in = reinterpret_cast<const qint16*>(file.samples.constData());
        const int total = file.samples.size() / 2;
        int i = 0;
        // The check on total keeps an empty looping file from reading past its data. A loop
        // shorter than the read wraps as often as needed.
        while (i < samples && total > 0) {
            if (file.position >= total) {
                if (!file.loop)
                    break;
                file.position = 0;
            }
            mix[size_t(i++)] += in[file.position++];
        }
        if (total == 0 || (!file.loop && file.position >= total))
            it = m_files.erase(it);
        else
            ++it;
    }

    for (Remote& remote : m_remotes) {
        if (!remote.primed)
            continue;
        const int available = qMin(samples, (remote.queue.size() - remote.head) / 2);
        const auto* in = reinterpret_cast<const qint16*>(remote.queue.constData() + remote.head);
        for (int i = 0; i < available; ++i) {
            remote.sumSquares += double(in[i]) * in[i];
            // Muted audio is still measured and used up, so unmuting goes on with current sound,
            // not a backlog.
            if (!m_remoteMuted)
                mix[size_t(i)] += in[i];
        }
        // Counts the whole read, so gaps lower the level: 160 samples in a read of 320 halve the
        // mean square.
        remote.count += samples;
        remote.head += available * 2;
        // Ran dry: wait for a new cushion before playing on.
        if (remote.head >= remote.queue.size()) {
            // Unlike clear, this keeps the reserved room for the next blocks.
            remote.queue.resize(0);
            remote.head = 0;
            remote.primed = false;
        }
    }

    auto* out = reinterpret_cast<qint16*>(data);
    for (int i = 0; i < samples; ++i)
        out[i] = qint16(qBound(-32768, int(mix[size_t(i)] * m_gain), 32767));
    return qint64(samples) * 2;
}
