/*
 * Holds the logic of a shell widget with tabbed pages: it reads the user's country, type and
 * wilaya, builds the page view and reports tab changes. Two independent reads, the user document
 * and the version data, each end in runGateWhenReady(), which starts the version check once both
 * are done. The coroutines hold the shell through a QPointer and test it after each wait, because
 * the widget may be destroyed meanwhile. A failed user read shows a page with a retry button, yet
 * still counts as finished for the gate.
 */
#include "responsive/home_shell.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "responsive/lazy_page.h"
#include "responsive/shell_parts.h"
#include "screens/select_wilaya_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/page_view.h"
#include "toolkit/text_label.h"
#include "utils/failure.h"
#include "utils/session.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A text under key, nullopt when the key is missing or null; a value of
// another kind throws cloud::TypeError.
std::optional<QString> optionalText(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = data.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return std::nullopt;
    return v->asText();
}

} // namespace

// Starts no reads: fetchUserCountry() and checkForUpdates() must both be called before the version
// gate can run.
HomeShell::HomeShell(VersionGate gate, QWidget* parent)
    : QWidget(parent)
    , m_gate(std::move(gate))
{
}

HomeShell::~HomeShell() = default;

int HomeShell::pageCount() const
{
    return m_pageView ? m_pageView->count() : 0;
}

LazyPage* HomeShell::pageSlot(int index) const
{
    return m_pageView ? qobject_cast<LazyPage*>(m_pageView->page(index)) : nullptr;
}

// Gives -1 while there is no page view; pageSlot() then returns nullptr, so currentPage() does
// too.
int HomeShell::currentIndex() const
{
    return m_pageView ? m_pageView->currentIndex() : -1;
}

QWidget* HomeShell::currentPage() const
{
    LazyPage* slot = pageSlot(currentIndex());
    return slot ? slot->ensurePage() : nullptr;
}

// Taps that arrive before the page view exists are ignored.
void HomeShell::navigationTapped(int index)
{
    if (m_pageView)
        m_pageView->setCurrentIndex(index, false);
}

void HomeShell::fetchUserCountry()
{
    velnor::spawn(readUserCountry(QPointer<HomeShell>(this)));
}

QCoro::Task<> HomeShell::readUserCountry(QPointer<HomeShell> self)
{
    try {
        const auto user = cloud::auth()->currentUser();
        if (!user)
            throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
        const cloud::DocumentReference ref = cloud::firestore()->doc(QStringLiteral("users/") + user->uid);
        const cloud::DocumentSnapshot snap = co_await ref.get();
        // The shell may have been closed during the read, and no member may be touched then.
        if (!self)
            co_return;
        if (snap.exists() && !snap.data().isEmpty()) {
            // All three texts are converted before any member is assigned, so a value of the wrong
            // kind throws without leaving the shell half updated.
            const std::optional<QString> country = optionalText(snap.data(), "country");
            const std::optional<QString> type = optionalText(snap.data(), "type");
            const std::optional<QString> wilaya = optionalText(snap.data(), "wilaya");
            // Without a country nothing is assigned or rebuilt, but the read still ends as
            // finished.
            if (country) {
                self->m_editionCode = *country;
                self->m_category = type.value_or(QString());
                self->provinceRead(wilaya);
                toolkit::Navigator* nav = toolkit::Navigator::of(self);
                // Only a wilaya that is present and empty opens the selection screen. A missing or
                // null one does not, nor does a country other than "DZ".
                if (wilaya && wilaya->isEmpty() && *country == QLatin1String("DZ") && nav)
                    nav->push(new SelectWilayaScreen);
                self->rebuild();
            }
        }
    } catch (const cloud::Error& e) {
        velnor::logLine(QStringLiteral("Error fetching user country: ") + e.text());
        if (self)
            self->showReadFailure(failureText(e, self.data()));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user country: ") + velnor::currentExceptionText());
        if (self)
            self->showReadFailure(QStringLiteral("تعذر تحميل البيانات"));
    }
    // Reached after success and after a handled failure alike, so a failed read does not hold back
    // the version gate.
    if (self)
        self->finishUserCountry();
}

// Takes over content, so callers must not use the widget afterwards. Deletion waits for the event
// loop.
void HomeShell::showContent(QWidget* content)
{
    content->deleteLater();
}

void HomeShell::showReadFailure(const QString& message)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shellReadFailure"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    QLabel* text = toolkit::textLabel(message, page);
    text->setObjectName(QStringLiteral("shellReadFailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"), page);
    retry->setObjectName(QStringLiteral("shellRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    // Retrying repeats the whole read, so userCountryFinished may be emitted more than once.
    connect(retry, &QPushButton::clicked, this, [this] {
        showContent(shell_parts::progressPage(this));
        fetchUserCountry();
    });
    showContent(page);
}

void HomeShell::provinceRead(const std::optional<QString>&)
{
}

void HomeShell::finishUserCountry()
{
    m_userCountryDone = true;
    Q_EMIT userCountryFinished();
    runGateWhenReady();
}

void HomeShell::switchAnalyticsOn()
{
    velnor::spawn(m_analytics.setAnalyticsCollectionEnabled(true));
}

void HomeShell::checkForUpdates()
{
    // The task gets its own copy of the gate, so the version read does not depend on the shell's
    // member while it waits.
    velnor::spawn(readVersions(QPointer<HomeShell>(this), m_gate));
}

QCoro::Task<> HomeShell::readVersions(QPointer<HomeShell> self, VersionGate gate)
{
    // A failed read ends the gate; the failure reaches velnor::spawn's log line.
    cloud::ValueMap versions = co_await gate.fetchVersions();
    if (!self)
        co_return;
    self->m_versions = std::move(versions);
    self->runGateWhenReady();
}

void HomeShell::runGateWhenReady()
{
    // The two reads may finish in either order. The first to arrive returns here and the second
    // goes on, while m_gateRun stops a later retry from running the gate again.
    if (m_gateRun || !m_versions || !m_userCountryDone)
        return;
    m_gateRun = true;
    velnor::spawn(m_gate.checkForUpdates(this, *m_versions, m_editionCode, m_category));
}

toolkit::PageView* HomeShell::makePageView(const PageList& pages, QWidget* parent)
{
    // At most one page view is current: the old one is dropped before the new one is built.
    clearPageView();
    auto* view = new toolkit::PageView(parent);
    view->setObjectName(QStringLiteral("shellPageView"));
    // The tabs are pages of their own: the wheel scrolls what is under the
    // pointer and never turns the tab.
    view->setVerticalWheelTurnsPages(false);
    for (const PageEntry& entry : pages)
        view->addPage(new LazyPage(entry));
    // Connected after the pages are added, so signals sent while the view is being filled are not
    // logged as page changes.
    connect(view, &toolkit::PageView::currentChanged, this, &HomeShell::onPageChanged);
    m_pageView = view;
    return view;
}

void HomeShell::clearPageView()
{
    if (m_pageView)
        m_pageView->deleteLater();
    // Cleared at once although the old view lives until the event loop deletes it, so the
    // accessors already report that there is no view.
    m_pageView = nullptr;
}

void HomeShell::onPageChanged(int index)
{
    logPageEvent(index);
    Q_EMIT pageChanged(index);
}

void HomeShell::logPageEvent(int index) const
{
    QVariantMap parameters;
    // The name is the index followed directly by the country code: page 2 with "DZ" gives "2DZ".
    parameters.insert(QStringLiteral("page_name"), QString(QString::number(index) + session().country()));
    parameters.insert(QStringLiteral("page_index"), index);
    // Not awaited, so a failure to log the event does not delay or stop the tab change.
    velnor::spawn(m_analytics.logEvent(QStringLiteral("pages_tracked"), parameters));
}
