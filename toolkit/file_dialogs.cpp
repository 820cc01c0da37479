/*
 * Switches Qt's own texts and the layout direction of each file dialog to the language of the page
 * beneath it. An application-wide event filter catches the dialog's show event, asks
 * pageLanguageFor for the language and has useQtTranslations swap the catalogue. The language
 * hook, the translator and the language now installed live in one shared state.
 */
#include "toolkit/file_dialogs.h"

#include "toolkit/navigator.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace toolkit {
namespace {

struct State {
    PageLanguage language;
    std::unique_ptr<QTranslator> translator;
    // English stands for no translator installed, which is also the state after a failed load.
    QLocale::Language installed = QLocale::English;
    bool watching = false;
};

State& state()
{
    static State s;
    return s;
}

QLocale::Language defaultLanguage(const QWidget* page)
{
    return page && page->isRightToLeft() ? QLocale::Arabic : QLocale::English;
}

// Gives each file dialog the language of the page it opens over, as it shows.
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                const QLocale::Language language = pageLanguageFor(dialog->parentWidget());
                useQtTranslations(language);
                dialog->setLayoutDirection(language == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A later call replaces the language hook but adds no second filter. Before the application object
// exists only the hook is stored, and another call is needed to start watching. Setting the layout
// direction to its present value is no empty step: it makes an automatic direction a fixed one.
void watchFileDialogs(PageLanguage language)
{
    State& s = state();
    s.language = std::move(language);
    if (s.watching || !qApp)
        return;
    s.watching = true;
    // Qt's Arabic catalogue would otherwise turn the whole program right to
    // left: each page sets its own direction.
    QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    qApp->installEventFilter(new DialogWatcher(qApp));
}

QLocale::Language pageLanguageFor(const QWidget* opener)
{
    Navigator* nav = opener ? Navigator::of(opener) : nullptr;
    // An opener may lie above the navigator, as a window does when it is the dialog's parent, so
    // its children are searched before falling back to the root navigator.
    if (!nav && opener)
        nav = opener->findChild<Navigator*>();
    if (!nav)
        nav = Navigator::root();
    const QWidget* page = nav ? nav->topPage() : nullptr;
    const State& s = state();
    // The page can be null here, so a language hook must cope with that; the default answers
    // English.
    return s.language ? s.language(page) : defaultLanguage(page);
}

// The old catalogue goes before the new one is looked for. If Arabic is installed and another
// language has no file, the texts fall back to English and the answer is false; the next call for
// that language tries again.
bool useQtTranslations(QLocale::Language language)
{
    State& s = state();
    if (language == s.installed)
        return true;
    if (s.translator) {
        QCoreApplication::removeTranslator(s.translator.get());
        s.translator.reset();
    }
    s.installed = QLocale::English;
    if (language == QLocale::English)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QLocale locale(language);
    // Beside the program first (as shipped on Windows), then Qt's own folder.
    const QStringList folders = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            // Installing does not hand over ownership, so the state must keep the translator alive
            // while it is in use.
            s.translator = std::move(translator);
            s.installed = language;
            return true;
        }
    }
    return false;
}

} // namespace toolkit
