#pragma once
// What the narrow and the wide shell share: reading the user's edition,
// category and province from users/{uid}, sending an Algerian user without a
// province to the province screen, the version gate, the page view over a page
// list and the "pages_tracked" usage event.
//
// The gate decides only once both the `versions` answer and the user's edition
// and category are in, so a withdrawn version is never let through because the
// user's document arrived later.
#include "resources/usage_analytics.h"
#include "responsive/version_gate.h"
#include "responsive/page_lists.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "toolkit/page_view.h"

class LazyPage;

class HomeShell : public QWidget {
    Q_OBJECT
public:
    // The edition code and category from the user's document; empty until read.
    const QString& editionCode() const { return m_editionCode; }
    const QString& category() const { return m_category; }
    // Whether the user-country step has finished (whether or not it worked).
    bool userCountryDone() const { return m_userCountryDone; }

    // The page view, once the shell shows a page list.
    toolkit::PageView* pageView() const { return m_pageView; }
    int pageCount() const;
    LazyPage* pageSlot(int index) const;
    // The page number shown, -1 without a page list.
    int currentIndex() const;
    // The page shown (created on demand), or nullptr.
    QWidget* currentPage() const;

    // Jumps to a page without animation (the tab bar's and app bar's buttons).
    void navigationTapped(int index);

Q_SIGNALS:
    // The user-country step has finished.
    void userCountryFinished();
    // The page shown changed (by a button, a drag or a key).
    void pageChanged(int index);

protected:
    HomeShell(VersionGate gate, QWidget* parent);
    ~HomeShell() override;

    // Start steps; each runs on its own and logs its own failure.
    void fetchUserCountry();
    void switchAnalyticsOn();
    void checkForUpdates();

    // Called with the province read from the user's document (nullopt when
    // the key is missing) when the document gave an edition code.
    virtual void provinceRead(const std::optional<QString>& wilaya);
    // Shows what the shell shows for its edition code and category.
    virtual void rebuild() = 0;
    // Puts `content` in place of what the shell shows under its bars (a shell
    // without such an area drops it).
    virtual void showContent(QWidget* content);
    virtual void onPageChanged(int index);

    // A page view over `pages`, one page per viewport, at page 0.
    toolkit::PageView* makePageView(const PageList& pages, QWidget* parent);
    void clearPageView();
    void logPageEvent(int index) const;

private:
    static QCoro::Task<> readUserCountry(QPointer<HomeShell> self);
    static QCoro::Task<> readVersions(QPointer<HomeShell> self, VersionGate gate);
    void finishUserCountry();
    // The user's document could not be read: its failure and a button that reads again.
    void showReadFailure(const QString& message);
    void runGateWhenReady();

    VersionGate m_gate;
    UsageAnalytics m_analytics;
    QString m_editionCode;
    QString m_category;
    bool m_userCountryDone = false;
    std::optional<cloud::ValueMap> m_versions;
    bool m_gateRun = false;
    QPointer<toolkit::PageView> m_pageView;
};
