#pragma once
// UUID texts in the usual lower-case 8-4-4-4-12 form.
#include <QString>

namespace cloud {

// Version 1 (time-based): 100-ns time since 1582-10-15, a random clock
// sequence and a random node id (multicast bit set, as for ids without a
// hardware address). Successive calls in one process never repeat.
QString uuidV1();

// Version 4 (random).
QString uuidV4();

} // namespace cloud
