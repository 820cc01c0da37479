#pragma once
// The store reads that fill the signed-in user's session values (declared in
// utils/global_variables.h) from users/{uid} and the promoted courses.
#include "cloud/firestore/snapshots.h"

#include <QCoro/QCoroTask>
#include <QString>

// The signed-in user's own document, users/{uid}; records the uid as the
// session's. Throws cloud::Error (auth/no-current-user) when nobody is signed in.
QCoro::Task<cloud::DocumentSnapshot> currentUserDoc();

// Start-up variant: never fails towards its caller; missing keys take defaults;
// leaves currentYear alone.
QCoro::Task<> fetchUserDATA();

// The strict variant shared by the login page, the last sign-up step and the
// wide shell: every key required with its type, read in order; the first fault
// ends the reading (values assigned before it stay) and is logged as
// failureLine + error when failureLine is not empty. Throws when nobody is
// signed in.
QCoro::Task<> fetchUserDATAStrict(QString failureLine);

// Fills the promoted-course lists; never fails towards its caller.
QCoro::Task<> fetchTutorialsSeparately();
