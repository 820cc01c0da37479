/*
 * Makes UUID texts of two kinds. Version 4 comes straight from Qt. Version 1 combines the clock
 * with a sequence and node drawn once per process, and keeps the last time used in shared state
 * behind a mutex so that ids do not repeat between threads.
 */
#include "cloud/core/uuid.h"

#include <QRandomGenerator>
#include <QUuid>

#include <chrono>
#include <mutex>

namespace cloud {
namespace {

QString format(const quint8 b[16])
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QLatin1Char(hex[b[i] >> 4]);
        out += QLatin1Char(hex[b[i] & 15]);
    }
    return out;
}

struct V1State {
    std::mutex mutex;
    bool initialised = false;
    quint64 lastTime = 0;
    quint16 clockSeq = 0;
    quint8 node[6] = {};
};

// A local static is created on first use, and the language makes that safe across threads.
V1State& v1State()
{
    static V1State s;
    return s;
}

} // namespace

QString uuidV1()
{
    // 100-ns intervals between 1582-10-15 and 1970-01-01.
    constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;
    using namespace std::chrono;
    const quint64 now =
        quint64(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) + kGregorianOffset;

    V1State& s = v1State();
    quint64 t;
    quint16 seq;
    quint8 node[6];
    {
        // The lock spans the first-time setup and the step of lastTime, so two threads cannot get
        // the same time value. The fields are copied out, and the text is built without the lock.
        std::lock_guard lock(s.mutex);
        if (!s.initialised) {
            QRandomGenerator* rng = QRandomGenerator::system();
            s.clockSeq = quint16(rng->generate() & 0x3fff);
            for (quint8& b : s.node)
                b = quint8(rng->bounded(256));
            s.node[0] |= 0x01; // multicast bit: not a hardware address
            s.initialised = true;
        }
        // Within one tick (or if the clock stepped back) count on from the last value.
        t = now > s.lastTime ? now : s.lastTime + 1;
        s.lastTime = t;
        seq = s.clockSeq;
        std::copy(std::begin(s.node), std::end(s.node), node);
    }

    quint8 b[16];
    const quint32 timeLow = quint32(t & 0xffffffffULL);
    const quint16 timeMid = quint16((t >> 32) & 0xffff);
    // The top four bits hold the version: 0x01ef becomes 0x11ef.
    const quint16 timeHi = quint16(((t >> 48) & 0x0fff) | 0x1000);
    b[0] = quint8(timeLow >> 24);
    b[1] = quint8(timeLow >> 16);
    b[2] = quint8(timeLow >> 8);
    b[3] = quint8(timeLow);
    b[4] = quint8(timeMid >> 8);
    b[5] = quint8(timeMid);
    b[6] = quint8(timeHi >> 8);
    b[7] = quint8(timeHi);
    // The top two bits hold the variant, binary 10, so this byte lies between 0x80 and 0xbf.
    b[8] = quint8(((seq >> 8) & 0x3f) | 0x80);
    b[9] = quint8(seq);
    std::copy(node, node + 6, b + 10);
    return format(b);
}

QString uuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace cloud
