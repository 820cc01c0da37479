/*
 * Builds a complete AVI file in memory, so the video tests need no media file on disk. The frames
 * are drawn and JPEG-encoded first, because the headers carry their number and the largest frame's
 * size. Header list, frame list and index are then nested inside one RIFF chunk. All numbers go
 * through the two little-endian writers, and each block gets its length from the same chunk
 * helper.
 */
#pragma once
// A tiny playable video for the video-ad tests, made on the spot: a few
// coloured frames as Motion-JPEG in an AVI file.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>

namespace ads_testing {

namespace detail {
inline void u32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
inline void u16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
// The length field holds the size without padding, while odd data gets one extra zero byte. Five
// bytes of data therefore give 4 + 4 + 5 + 1 = 14 bytes with a length of 5. The id must have four
// characters.
inline QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    u32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}
inline QByteArray list(const char* type, const QByteArray& data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}
} // namespace detail

// `frames` frames of 64 x 48 pixels at `fps` frames a second.
inline QByteArray tinyVideo(int frames = 30, int fps = 10)
{
    using namespace detail;
    const int w = 64, h = 48;
    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 80);
        jpegs.append(jpeg);
    }
    quint32 largest = 0;
    for (const QByteArray& j : jpegs)
        largest = std::max(largest, quint32(j.size()));

    QByteArray avih;
    // The first value is the time per frame in microseconds, 100000 at 10 fps, so fps must not be
    // 0.
    for (quint32 v : {quint32(1000000 / fps), largest * fps, 0u, 0x10u, quint32(frames), 0u, 1u, largest, quint32(w),
                      quint32(h), 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    u32(strh, 0);                 // flags
    u16(strh, 0);                 // priority
    u16(strh, 0);                 // language
    for (quint32 v : {0u, 1u, quint32(fps), 0u, quint32(frames), largest, 0xFFFFFFFFu, 0u})
        u32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        u16(strh, v);
    QByteArray strf;
    for (quint32 v : {40u, quint32(w), quint32(h)})
        u32(strf, v);
    u16(strf, 1);
    u16(strf, 24);
    strf += QByteArray("MJPG", 4);
    for (quint32 v : {quint32(w * h * 3), 0u, 0u, 0u, 0u})
        u32(strf, v);
    const QByteArray hdrl =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray index;
    for (const QByteArray& j : jpegs) {
        index += QByteArray("00dc", 4);
        u32(index, 0x10);
        // Offsets count from the "movi" type word, so the first frame is at 4. The offset has to
        // be taken before movi grows.
        u32(index, quint32(4 + movi.size()));
        u32(index, quint32(j.size()));
        movi += chunk("00dc", j);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

} // namespace ads_testing
