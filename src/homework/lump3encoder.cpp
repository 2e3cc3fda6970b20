/*
 * Receives PCM blocks through onAudioDataRecord, collects them in m_buffer and lets LAME turn them
 * into MP3 bytes in m_output, which go to m_file. setEncodeParams has to run before the first
 * block, since open() checks the sample rate, channel count and sample size it stores. After a
 * successful open() both m_lame and m_file are held until finish() or close() releases them.
 */
#include "homework/lump3encoder.h"

#include <QDebug>
#include <QFile>

#include <fcntl.h>
#include <lame/lame.h>
#include <unistd.h>

LuMp3Encoder::LuMp3Encoder(QObject* parent)
    : QObject(parent)
{
}

LuMp3Encoder::~LuMp3Encoder()
{
    close();
}

bool LuMp3Encoder::setEncodeParams(const QString& path, const InputFormat* input, const OutputFormat* output)
{
    m_filePath = path;
    if (!input)
        return false;
    m_inSampleRate = input->sampleRate;
    m_inChannelCount = input->channelCount;
    m_inBytesPerSample = input->bytesPerSample;
    m_inSampleSizeBits = input->sampleSizeBits;
    // Mono is marked as not interleaved; when the output copies the input, encodeWholeChunks()
    // then hands LAME the same samples as left and right channel.
    m_inInterleaved = input->channelCount == 1 ? 0 : input->interleaved;
    if (output && output->given) {
        m_outSampleRate = output->sampleRate;
        m_outBytesPerSample = output->bytesPerSample;
        m_outInterleaved = output->interleaved;
    } else {
        m_outSampleRate = m_inSampleRate;
        m_outBytesPerSample = m_inBytesPerSample;
        m_outInterleaved = m_inInterleaved;
    }
    m_outChannelCount = 2;
    m_chunkBytes = m_inBytesPerSample * m_inChannelCount * chunkSamples;
    return true;
}

bool LuMp3Encoder::open()
{
    qDebug() << "Mp3 Encode_Status_Start";
    close();
    m_writeFailed = false;
    // LAME takes 16-bit samples; the capture hands over nothing else.
    if (m_inBytesPerSample != 2 || m_inChannelCount < 1 || m_inChannelCount > 2 || m_inSampleRate <= 0)
        return false;

    m_lame = lame_init();
    if (!m_lame)
        return false;
    lame_set_in_samplerate(m_lame, m_inSampleRate);
    lame_set_scale(m_lame, 1.8f);
    lame_set_num_channels(m_lame, m_outChannelCount);
    lame_set_quality(m_lame, 5);
    lame_set_out_samplerate(m_lame, m_outSampleRate);
    lame_set_mode(m_lame, STEREO);
    lame_set_VBR(m_lame, vbr_mtrh);
    if (lame_init_params(m_lame) < 0) {
        close();
        return false;
    }

    // A fresh file of our own: whatever was at the path (a file, a link) is replaced, never followed
    // or written through.
    const QByteArray path = QFile::encodeName(m_filePath);
    if (path.isEmpty()) {
        close();
        return false;
    }
    ::unlink(path.constData());
    // O_EXCL makes this fail if something appears at the path after the unlink.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        close();
        return false;
    }
    // LAME's tag writer reads and seeks in the file, so the mode allows reading too. If fdopen
    // fails, the descriptor is still ours to close.
    m_file = ::fdopen(fd, "w+b");
    if (!m_file) {
        ::close(fd);
        close();
        return false;
    }
    return true;
}

void LuMp3Encoder::writeOutput(int count)
{
    if (count <= 0)
        return;
    // A short write only sets the flag; encoding goes on and finish() turns it into a failed
    // result.
    if (std::fwrite(m_output, 1, size_t(count), m_file) != size_t(count))
        m_writeFailed = true;
}

// Mono 16-bit chunks are 2 * 1 * 320 = 640 bytes: of 1500 buffered bytes, those at offsets 0 and
// 640 are encoded and the last 220 wait for the next block.
void LuMp3Encoder::encodeWholeChunks()
{
    int offset = 0;
    while (m_buffer.size() - offset >= m_chunkBytes) {
        auto* samples = reinterpret_cast<short*>(m_buffer.data() + offset);
        int count;
        if (m_outInterleaved)
            count = lame_encode_buffer_interleaved(m_lame, samples, chunkSamples, m_output, outputBufferSize);
        else
            count = lame_encode_buffer(m_lame, samples, samples, chunkSamples, m_output, outputBufferSize);
        writeOutput(count);
        offset += m_chunkBytes;
    }
    m_buffer.remove(0, offset);
}

bool LuMp3Encoder::finish()
{
    encodeWholeChunks();
    writeOutput(lame_encode_flush(m_lame, m_output, outputBufferSize));
    // The tag describes the finished stream, so it follows the flush; it needs the LAME handle, so
    // it precedes lame_close.
    lame_mp3_tags_fid(m_lame, m_file);
    bool ok = !m_writeFailed && std::fflush(m_file) == 0 && !std::ferror(m_file);
    lame_close(m_lame);
    m_lame = nullptr;
    // fclose stands first so that the file is closed even when ok is already false.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok)
        QFile::remove(m_filePath);
    return ok;
}

void LuMp3Encoder::close()
{
    if (m_lame) {
        lame_close(m_lame);
        m_lame = nullptr;
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void LuMp3Encoder::onAudioDataRecord(const QByteArray& block, int status)
{
    switch (status) {
    case 1:
        m_buffer.append(block);
        m_streamOpen = open();
        if (m_streamOpen)
            encodeWholeChunks();
        else
            m_buffer.clear();
        break;
    case 2:
        if (!m_streamOpen)
            return; // a stream that failed or never opened
        m_buffer.append(block);
        encodeWholeChunks();
        break;
    case 4: {
        bool ok = false;
        if (m_streamOpen) {
            m_buffer.append(block);
            ok = finish();
        }
        // The state is reset before the signal, so a directly connected receiver can already start
        // the next stream.
        m_streamOpen = false;
        m_buffer.clear();
        emit signalAudioRecorderComplete(ok);
        break;
    }
    default:
        // Goes out with the next block.
        m_buffer.append(block);
        break;
    }
}
