/*
 * Gives the store tests a fresh project with a local store on it, and short calls that run a read,
 * write or query to its end before they return. A failing call throws out of these helpers, so a
 * test that expects a failure wraps the call in failureOf.
 */
#pragma once
#include "failure_code.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include <gtest/gtest.h>

using cloud::FieldValue;
using cloud::Timestamp;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

class StoreTest : public ::testing::Test {
protected:
    testing_support::TempProject project;
    // Opened from the project, so it must stay declared after it.
    std::shared_ptr<cloud::local::LocalFirestore> store = project.openStore();

    cloud::DocumentSnapshot get(const QString& path) { return cloud::blockingWait(store->doc(path).get()); }
    void set(const QString& path, ValueMap data, cloud::SetOptions options = {})
    {
        cloud::blockingWait(store->doc(path).set(std::move(data), options));
    }
    void update(const QString& path, ValueMap data) { cloud::blockingWait(store->doc(path).update(std::move(data))); }
    // Keeps the order of the result, so comparing the list checks the sorting as well as the
    // matches.
    QStringList ids(const cloud::Query& q)
    {
        QStringList out;
        const cloud::QuerySnapshot snap = cloud::blockingWait(q.get());
        for (const auto& d : snap.docs())
            out << d.id();
        return out;
    }
    // The failure code of a store call, or "" when it succeeds.
    template <typename F>
    QString failureOf(F call)
    {
        return testing_support::failureCode(call);
    }
};
