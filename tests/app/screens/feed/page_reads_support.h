#pragma once
// Page reads that a list test steers by their number: some wait for a gate,
// some fail as an offline store does, the others read the store.
#include "cloud/firestore/firestore.h"

#include <QObject>
#include <QSet>

namespace posts_test {

// Holds page answers until released.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

struct Reads {
    int calls = 0;
    QSet<int> failing;   // call numbers (from 1) that fail
    QSet<int> held;      // call numbers that wait for the gate
    Gate gate;

    // One page read: counted, then held and failed as set.
    QCoro::Task<cloud::QuerySnapshot> read(cloud::Query query);
};

} // namespace posts_test
