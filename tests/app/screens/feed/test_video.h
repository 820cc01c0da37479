/*
 * Builds a complete AVI file in memory. The frames are drawn and encoded as JPEG first, because
 * the headers need the size of the largest one; then come the headers, the frame data and an
 * index, all wrapped in nested RIFF chunks. `fps` must be at least 1, as the frame time is divided
 * by it.
 */
#pragma once
// A small video file made on the spot, for tests that play one for real.
#include "toolkit/fonts.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QtEndian>

#include <algorithm>

namespace dz_testing {

// A short motion-JPEG video in an AVI file (a format the media back ends here
// read without extra codecs): `frames` frames of `size` at `fps`, each
// numbered, so a shown frame is plainly a frame of this video.
inline QByteArray aviVideo(QSize size, int frames, int fps)
{
    auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    // The size field counts the body alone, without the padding byte that keeps chunks at even
    // offsets. A 5-byte body gives 4 + 4 + 5 + 1 = 14 bytes with a size field of 5.
    auto chunk = [&](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        u32(out, quint32(body.size()));
        out.append(body);
        if (body.size() % 2)
            out.append('\0');
        return out;
    };
    // A list is a chunk whose body starts with a four-letter type, so the type counts towards the
    // size.
    auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); };

    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage image(size, QImage::Format_RGB32);
        // Spreads the hues over the circle: with 50 frames, frame 1 gets hue 7 and frame 25 gets
        // 180.
        image.fill(QColor::fromHsv((i * 360 / frames) % 360, 160, 200));
        QPainter p(&image);
        p.setPen(Qt::white);
        p.setFont(toolkit::rubikFont(size.height() / 6, QFont::Bold));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("إعلان فيديو %1").arg(i + 1));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        jpegs.append(bytes);
    }
    qsizetype largest = 0;
    for (const QByteArray& j : jpegs)
        largest = std::max(largest, j.size());

    QByteArray avih;
    // Microseconds per frame, so 10 fps gives 100000.
    u32(avih, quint32(1000000 / fps));
    u32(avih, quint32(largest * fps));
    u32(avih, 0);
    u32(avih, 0x10);   // has an index
    u32(avih, quint32(frames));
    u32(avih, 0);
    u32(avih, 1);
    u32(avih, quint32(largest));
    u32(avih, quint32(size.width()));
    u32(avih, quint32(size.height()));
    for (int i = 0; i < 4; ++i)
        u32(avih, 0);
    QByteArray strh("vidsMJPG", 8);
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    u32(strh, 0);
    // Scale, followed by rate: the frame rate is rate / scale, here fps / 1.
    u32(strh, 1);
    u32(strh, quint32(fps));
    u32(strh, 0);
    u32(strh, quint32(frames));
    u32(strh, quint32(largest));
    u32(strh, 0xFFFFFFFF);
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, quint16(size.width()));
    u16(strh, quint16(size.height()));
    QByteArray strf;
    // The size of the bitmap header itself, 40 bytes.
    u32(strf, 40);
    u32(strf, quint32(size.width()));
    u32(strf, quint32(size.height()));
    u16(strf, 1);
    u16(strf, 24);
    strf.append("MJPG", 4);
    u32(strf, quint32(size.width() * size.height() * 3));
    for (int i = 0; i < 4; ++i)
        u32(strf, 0);

    // Starts with the list type because index offsets count from it: the first frame is at offset
    // 4.
    QByteArray movi("movi", 4);
    QByteArray index;
    for (const QByteArray& j : jpegs) {
        index.append("00dc", 4);
        u32(index, 0x10);   // a key frame
        // Taken before the frame is appended, so it points at the start of that frame's chunk.
        u32(index, quint32(movi.size()));
        u32(index, quint32(j.size()));
        movi.append(chunk("00dc", j));
    }
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    // `movi` already holds its type, so it is wrapped with chunk(); list() would add a second one.
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

} // namespace dz_testing
