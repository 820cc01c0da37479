#pragma once
// Where the cloud back end's services are: the public services, or their
// emulators on this machine ([cloud] *EmulatorHost).
#include "cloud/core/settings.h"

namespace cloud::rest {

struct Endpoints {
    QString identityToolkit; // ".../v1" (accounts:signUp and the like are appended)
    QString secureToken;     // ".../v1/token"
    QString firestore;       // "https://firestore.googleapis.com" ("/v1/projects/..." is appended)
    QString storage;         // ".../v0" ("/b/<bucket>/o" is appended)
};

// Checks the [cloud] settings the cloud back end needs and gives the service
// addresses. Throws Error("core/invalid-settings") naming the keys at fault
// (never their values): apiKey, projectId and storageBucket must be set, and
// an emulator host must be "host:port" on the loopback interface.
Endpoints endpointsFor(const Settings& settings);

} // namespace cloud::rest
