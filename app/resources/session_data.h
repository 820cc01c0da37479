#pragma once
// The store reads that fill the signed-in user's session values (declared in
// utils/session.h) from users/{uid} and the promoted courses.
#include "cloud/firestore/snapshots.h"

#include <QCoro/QCoroTask>
#include <QString>

// The signed-in user's own document, users/{uid}; records the uid as the
// session's. Throws cloud::Error (auth/no-current-user) when nobody is signed in.
QCoro::Task<cloud::DocumentSnapshot> currentUserDoc();

// Start-up variant: never fails towards its caller; missing keys take defaults;
// leaves Session::year alone.
QCoro::Task<> fetchUserDATA();

// The strict variant shared by the login page, the last sign-up step and the
// wide shell: every key required with its type, read in order; the first fault
// ends the reading (values assigned before it stay) and is logged as
// failureLine + error when failureLine is not empty. Throws when nobody is
// signed in.
QCoro::Task<> fetchUserDATAStrict(QString failureLine);

// Fills the promoted-course lists; never fails towards its caller.
QCoro::Task<> fetchTutorialsSeparately();

// What start-up prepares for a signed-in account after its session values:
// the promoted-course lists, then the advertising manager's first queue and the
// feed's video campaigns (the manager's queue again when the first has not
// filled it). A sign-in and a sign-up run it before the shell is built, so the
// account's first shell has what a restart would give it. Never fails towards
// its caller: each step logs its own failure; with nobody signed in one line
// says so and the advertising steps are skipped.
QCoro::Task<> prepareAccountSession();
