#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdio>

struct lame_global_struct;

// Turns one recorded PCM stream into an MP3 file while it is being recorded: the blocks of the
// hand-over protocol (status 1 first, 2 next, 4 last) arrive in order on the encoder's thread, every
// whole chunk of 320 samples per channel is encoded as it arrives, and the end block flushes LAME,
// writes its information tag and closes the file. signalAudioRecorderComplete(ok) comes once per
// stream, at its end. The file is created afresh (mode 0600) at the path; bytes left over that do not
// fill a chunk are not encoded.
class LuMp3Encoder : public QObject {
    Q_OBJECT

public:
    struct InputFormat {
        int sampleRate = 16000;
        int channelCount = 1;
        int bytesPerSample = 2;
        int sampleSizeBits = 16;
        int interleaved = 1;
    };
    struct OutputFormat {
        bool given = false;
        int sampleRate = 16000;
        int channelCount = 2;
        int bytesPerSample = 2;
        int interleaved = 1;
    };

    static constexpr int chunkSamples = 320;
    static constexpr int outputBufferSize = 8192;

    explicit LuMp3Encoder(QObject* parent = nullptr);
    ~LuMp3Encoder() override;

    // Stores the path; without an input format answers false and changes nothing else. Otherwise sets
    // the input format and the output format (the given one when its flag is set, else a copy of the
    // input), always with two output channels, and answers true.
    bool setEncodeParams(const QString& path, const InputFormat* input = nullptr, const OutputFormat* output = nullptr);
    QString filePath() const { return m_filePath; }

public slots:
    void onAudioDataRecord(const QByteArray& block, int status);

signals:
    void signalAudioRecorderComplete(bool ok);

private:
    bool open();
    void encodeWholeChunks();
    void writeOutput(int count);
    bool finish();
    void close();

    lame_global_struct* m_lame = nullptr;
    int m_inSampleRate = 0;
    int m_inChannelCount = 0;
    int m_inBytesPerSample = 0;
    int m_inSampleSizeBits = 0;
    int m_inInterleaved = 0;
    int m_outSampleRate = 0;
    int m_outChannelCount = 2;
    int m_outBytesPerSample = 0;
    int m_outInterleaved = 0;
    QByteArray m_buffer;
    int m_chunkBytes = 0;
    QString m_filePath;
    std::FILE* m_file = nullptr;

    // The stream was opened (status 1 seen) and nothing failed so far.
    bool m_streamOpen = false;
    // A write to the file came up short.
    bool m_writeFailed = false;
    unsigned char m_output[outputBufferSize];
};
