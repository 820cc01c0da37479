#pragma once
// The code of the cloud error a call fails with, or "" when it succeeds.
#include "cloud/core/error.h"

#include <QString>

namespace testing_support {

template <typename F>
QString failureCode(F&& call)
{
    try {
        call();
    } catch (const cloud::Error& e) {
        return e.code();
    }
    return {};
}

} // namespace testing_support
