/*
 * Joins MP3 files by walking through their frames and copying the matching audio frames into one
 * buffer. The header parser yields each frame's size, which is also the step to the next one, and
 * the first audio frame fixes the MPEG version and sample rate that later ones must share. The
 * leading information frame is built last, because its counts and seek table need the sizes of all
 * copied frames, and is then put in front.
 */
#include "mp3composer.h"

#include <QtEndian>

#include <algorithm>

namespace lutest {

namespace {

    // MPEG versions as the header codes them.
    constexpr int s_mpeg25 = 0;
    constexpr int s_mpeg1 = 3;

    // Bytes of the "Xing" frame's content after the side information: tag, flags, frame count,
    // byte count and the 100-entry seek table.
    constexpr int s_xingBytes = 4 + 4 + 4 + 4 + 100;
    // The flags say which fields follow the tag. All three are set, so the fields sit at fixed
    // offsets.
    constexpr quint32 s_xingFramesFlag = 0x1;
    constexpr quint32 s_xingBytesFlag = 0x2;
    constexpr quint32 s_xingTocFlag = 0x4;

    // Holds the raw header codes, not decoded rates. Valid only after readHeader() returned true,
    // since a rejected header may leave it partly filled.
    struct FrameHeader {
        int version = 0;
        int bitrateIndex = 0;
        int sampleRateIndex = 0;
        bool crc = false;
        bool mono = false;
        int size = 0;
    };

    // The index must be 0 to 14; readHeader() rejects 15, which would run past the tables. MPEG 2
    // and 2.5 share one table.
    int bitrateKbps(int version, int index)
    {
        static const int mpeg1[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
        static const int mpeg2[] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
        return version == s_mpeg1 ? mpeg1[index] : mpeg2[index];
    }

    // Index 3 is reserved and has no entry, so it must be rejected before.
    int sampleRate(int version, int index)
    {
        static const int mpeg1[] = { 44100, 48000, 32000 };
        static const int mpeg2[] = { 22050, 24000, 16000 };
        static const int mpeg25[] = { 11025, 12000, 8000 };
        return version == s_mpeg1 ? mpeg1[index] : version == s_mpeg25 ? mpeg25[index] : mpeg2[index];
    }

    // A frame holds 1152 samples in MPEG 1 and 576 otherwise; divided by 8 bits and times 1000 for
    // kbps this gives the coefficients. At 128 kbps and 44100 Hz, 18432000 / 44100 rounds down to
    // 417 bytes, or 418 with padding.
    int frameSize(int version, int bitrateIndex, int sampleRateIndex, bool padding)
    {
        const int coefficient = version == s_mpeg1 ? 144000 : 72000;
        return coefficient * bitrateKbps(version, bitrateIndex) / sampleRate(version, sampleRateIndex)
            + (padding ? 1 : 0);
    }

    int sideInfoSize(int version, bool mono)
    {
        if (version == s_mpeg1)
            return mono ? 17 : 32;
        return mono ? 9 : 17;
    }

    // A layer III frame header at the position, with a bit rate (free format is not taken).
    bool readHeader(const QByteArray& data, int pos, FrameHeader& header)
    {
        if (pos + 4 > data.size())
            return false;
        const auto* b = reinterpret_cast<const uchar*>(data.constData() + pos);
        // The sync word is eleven set bits: the whole first byte and the top three of the second.
        if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
            return false;
        header.version = (b[1] >> 3) & 0x3;
        const int layer = (b[1] >> 1) & 0x3;
        header.bitrateIndex = b[2] >> 4;
        header.sampleRateIndex = (b[2] >> 2) & 0x3;
        // Version 1 is reserved and layer code 1 means layer III. These checks must precede
        // frameSize(), whose tables have no entries for bit rate 15 or sample rate 3, and a bit
        // rate of 0 would give no usable size.
        if (header.version == 1 || layer != 1 || header.bitrateIndex == 0 || header.bitrateIndex == 15
            || header.sampleRateIndex == 3)
            return false;
        // The bit is inverted: 0 means that a two-byte CRC follows the header.
        header.crc = (b[1] & 0x1) == 0;
        header.mono = (b[3] >> 6) == 3;
        header.size = frameSize(header.version, header.bitrateIndex, header.sampleRateIndex, (b[2] >> 1) & 0x1);
        return true;
    }

    // Whether the frame is a VBR information frame rather than audio.
    bool isInfoFrame(const QByteArray& data, int pos, const FrameHeader& header)
    {
        // The tag comes after header, CRC and side information, while "VBRI" is at a fixed 36
        // bytes. mid() returns a shorter array near the end of the data, so no length check is
        // needed.
        const int xing = pos + 4 + (header.crc ? 2 : 0) + sideInfoSize(header.version, header.mono);
        const QByteArray tag = data.mid(xing, 4);
        return tag == "Xing" || tag == "Info" || data.mid(pos + 36, 4) == "VBRI";
    }

    // The range of a file that may hold frames: without an ID3v2 tag in front and an ID3v1 tag at
    // the end.
    void audioRange(const QByteArray& file, int& begin, int& end)
    {
        begin = 0;
        end = file.size();
        if (file.size() >= 10 && file.startsWith("ID3")) {
            const auto* b = reinterpret_cast<const uchar*>(file.constData());
            // Each size byte carries seven bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so frames
            // start at 267. The size leaves out the 10-byte header and the optional footer, and
            // min() holds a wrong size within the file.
            const int size = (b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F);
            const bool footer = (b[5] & 0x10) != 0;
            begin = std::min(file.size(), 10 + size + (footer ? 10 : 0));
        }
        // Measured from begin, so that bytes of the front tag are not taken for an end tag.
        if (end - begin >= 128 && file.mid(end - 128, 3) == "TAG")
            end -= 128;
    }

    void putBigEndian(QByteArray& data, int pos, quint32 value)
    {
        qToBigEndian(value, reinterpret_cast<uchar*>(data.data() + pos));
    }

} // namespace

QByteArray Mp3Composer::compose(const QList<QByteArray>& files)
{
    QByteArray audio;
    QList<int> frameSizes;
    QByteArray firstHeader;
    FrameHeader first;
    for (const QByteArray& file : files) {
        int pos = 0;
        int end = 0;
        audioRange(file, pos, end);
        bool firstOfFile = true;
        // On bytes that are no complete frame the scan moves on by one byte to find the next sync;
        // this also drops a frame cut off at the end.
        while (pos < end) {
            FrameHeader header;
            if (!readHeader(file, pos, header) || pos + header.size > end) {
                ++pos;
                continue;
            }
            // Only the first frame found in a file can be its information frame.
            const bool info = firstOfFile && isInfoFrame(file, pos, header);
            firstOfFile = false;
            // An information frame must not set the reference, as its header may differ from the
            // audio's.
            if (firstHeader.isEmpty() && !info) {
                firstHeader = file.mid(pos, 4);
                first = header;
            }
            // Bit rate and channel mode may vary between frames. A frame that does not match is
            // stepped over whole, so its content is not searched for headers.
            const bool matches = !firstHeader.isEmpty() && header.version == first.version
                && header.sampleRateIndex == first.sampleRateIndex;
            if (!info && matches) {
                audio.append(file.constData() + pos, header.size);
                frameSizes.append(header.size);
            }
            pos += header.size;
        }
    }
    if (frameSizes.isEmpty())
        return QByteArray();

    // The smallest frame of the first frame's kind that holds the information; no CRC, no padding.
    const int side = sideInfoSize(first.version, first.mono);
    int bitrateIndex = 1;
    // For MPEG 1 stereo at 44100 Hz, 4 + 32 + 116 = 152 bytes are needed: 32 kbps gives 104, 40
    // gives 130 and 48 gives 156, so index 3 is taken.
    while (bitrateIndex < 14
        && frameSize(first.version, bitrateIndex, first.sampleRateIndex, false) < 4 + side + s_xingBytes)
        ++bitrateIndex;
    const int xingSize = frameSize(first.version, bitrateIndex, first.sampleRateIndex, false);
    QByteArray xing(xingSize, '\0');
    xing[0] = char(0xFF);
    // Setting the lowest bit declares that there is no CRC, which is why the tag can be at 4 +
    // side.
    xing[1] = char(uchar(firstHeader.at(1)) | 0x01);
    // Keeps only the private bit of the old byte; the padding bit is left 0 to agree with
    // xingSize.
    xing[2] = char(bitrateIndex << 4 | first.sampleRateIndex << 2 | (uchar(firstHeader.at(2)) & 0x01));
    xing[3] = firstHeader.at(3);
    const int tag = 4 + side;
    xing.replace(tag, 4, "Xing", 4);
    const quint32 totalBytes = quint32(xingSize + audio.size());
    putBigEndian(xing, tag + 4, s_xingFramesFlag | s_xingBytesFlag | s_xingTocFlag);
    putBigEndian(xing, tag + 8, quint32(frameSizes.size()));
    putBigEndian(xing, tag + 12, totalBytes);
    // Seek table: for each percent of the duration, where its frame starts, in 256ths of the file.
    QList<qint64> starts;
    // Positions count from the start of the joined file, so the first audio frame lies behind the
    // information frame.
    qint64 offset = xingSize;
    for (const int size : qAsConst(frameSizes)) {
        starts.append(offset);
        offset += size;
    }
    for (int percent = 0; percent < 100; ++percent) {
        // With 200 frames, 50 percent gives frame 100. The index stays below the frame count,
        // since percent ends at 99.
        const qint64 start = starts.at(int(qint64(percent) * starts.size() / 100));
        // A frame starting at byte 5000 of 20000 is stored as 64, a quarter of 256.
        xing[tag + 16 + percent] = char(std::min<qint64>(255, start * 256 / totalBytes));
    }
    return xing + audio;
}

} // namespace lutest
