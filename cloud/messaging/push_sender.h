#pragma once
// The push service's send operation: one message to one device.
#include "cloud/core/error.h"
#include "common/http.h"

namespace cloud::messaging {

struct PushMessage {
    QString sendHost;    // "https://push.example.net" (scheme and host, optionally a port)
    QString projectId;
    QString accessToken; // the bearer token of the service account
    QString deviceToken;
    QString title;
    QString body;
    std::chrono::milliseconds timeout{30000};
};

// POST <sendHost>/v1/projects/<projectId>/messages:send with the JSON body
// {"message": {"token": ..., "notification": {"body": ..., "title": ...}}},
// "Content-Type: application/json" and "Authorization: Bearer <token>".
// Gives the answer whatever its status; throws velnor::http::HttpError without one.
QCoro::Task<velnor::http::Response> sendPushRequest(PushMessage message);

} // namespace cloud::messaging
