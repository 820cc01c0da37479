#pragma once
// Failures inside the app: the outcome of an operation that either succeeds or
// stops on a velnor::Error, and the one place that turns a failure into the
// line a user reads.
//
// The app's own failures whose message is already a text for the user ("Please
// enter all the fields", "Post not found") carry a code in the "app/" scope:
// they are shown as they are. Every other failure becomes one short line in the
// page's language, chosen by its kind; its "[code] message" goes to the log only.
#include "common/error.h"

#include <QLocale>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

class QWidget;

// Success, or the failure that stopped the operation.
class Outcome {
public:
    Outcome() = default;
    Outcome(velnor::Error failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const velnor::Error& failure() const { return *m_failure; }

private:
    std::optional<velnor::Error> m_failure;
};

// A failure of the app itself whose message is the text the user reads, as it
// is; `code` is the part after "app/" ("empty-fields").
velnor::Error shownFailure(const QString& code, const QString& text);

// The exception as a velnor::Error: itself, or (a library's own exception) one
// with the code "unknown" and the exception's text as its message.
velnor::Error asError(const std::exception& e);

// What the user reads for the failure, in `language` (Arabic, French; any other
// language reads English).
QString failureText(const velnor::Error& failure, QLocale::Language language);
// The same in the language of `page` (see pageLanguage).
QString failureText(const velnor::Error& failure, const QWidget* page);
// The language of the pages of an edition ("DZ", "MA" Arabic, "FR" French).
QLocale::Language editionLanguage(const QString& edition);
