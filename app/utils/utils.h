#pragma once
// Small helpers that many screens share.
#include "toolkit/snack_bar.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>
#include <optional>

class QWidget;

// The signed-in account's uid; empty when nobody is signed in or there is no
// account service.
QString signedInUidOrEmpty();

// Shows `text` alone in a snack bar at the bottom of the page holding `context`
// (one function with the toolkit's, so that a call naming either finds one).
using toolkit::showSnackBar;

// Asks the user for one picture file and returns its bytes as they are; when
// the user cancels, logs "No Image Selected" and returns nothing.
QCoro::Task<std::optional<QByteArray>> pickImage();

// The language code of the first interface language the system reports for
// the user ("ar", "fr", "en", ...), with retired codes in their current form.
QString getPhoneLanguage();

// The language of a page, for the texts that Qt draws itself (file dialogs):
// Arabic for a right-to-left page; else the signed-in user's edition ("FR"
// French, "DZ" and "MA" Arabic); before sign-in, the device language ("ar",
// "fr"), English otherwise.
QLocale::Language pageLanguage(const QWidget* page);
