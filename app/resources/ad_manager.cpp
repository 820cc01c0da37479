/*
 * Queries active, verified campaigns with budget left, pairs them with the viewer's own view
 * counts, and builds two separate lists: the manager's queue and the session's cached video ads.
 * Both selections start their view reads together and then await them in order, so results match
 * campaigns by index. A charge runs chargeStep in a transaction, which works out price, counter,
 * cost and budget from the freshly read document; charge repeats it on conflicts. A counted
 * impression comes back through noteImpression, which raises the queued copy's count. Work
 * resuming after a wait checks m_retired before it changes the queue or the session.
 */
#include "resources/ad_manager.h"

#include "cloud/firestore/firestore.h"
#include "cloud/core/error.h"
#include "common/http.h"
#include "common/log.h"
#include "common/spawn.h"
#include "utils/session.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// These keys must match the stored field names letter for letter; a differing key reads as a
// missing field, which the code below mostly turns into 0 or an empty list.
const QString kPlacement = QStringLiteral("Placement");
const QString kPlacementName = QStringLiteral("Name of placement");
const QString kBudget = QStringLiteral("Budget");
const QString kImpressions = QStringLiteral("Number of impressions");
const QString kClicks = QStringLiteral("Number of clicks");
const QString kCost = QStringLiteral("current cost for this placement");
const QString kViewCount = QStringLiteral("viewCount");
// Exists only on the in-memory campaign maps, filled from the viewer's record; charges do not
// write it to the store.
const QString kUserViewCount = QStringLiteral("userViewCount");
const QString kMaxSeen = QStringLiteral("MaxSeenPerUser");

constexpr std::chrono::milliseconds kPictureCheckTimeout{4000};

cloud::Query fundedCampaigns(const std::shared_ptr<cloud::Firestore>& store)
{
    // A campaign whose budget applyCharge has brought down to 0 fails the last condition and so
    // drops out of later selections.
    return store->collection(QStringLiteral("advertising"))
        .where(QStringLiteral("active"), QStringLiteral("=="), true)
        .where(QStringLiteral("verified"), QStringLiteral("=="), true)
        .where(kBudget, QStringLiteral(">"), 0);
}

QString viewPath(const QString& adId, const QString& uid)
{
    return QStringLiteral("advertising/") + adId + QStringLiteral("/UserViews/") + uid;
}

qint64 viewCountOf(const cloud::DocumentSnapshot& record)
{
    // A missing record and a count that is not a number both give 0, so the next impression is
    // priced as a first view.
    if (!record.exists())
        return 0;
    const cloud::Value* v = record.data().find(kViewCount);
    return v && v->isNumber() ? v->toInt() : 0;
}

// The campaign's Placement list, or nullopt when the key is there but holds
// something else than a list (a missing key is an empty list).
std::optional<cloud::ValueList> placementList(const cloud::ValueMap& campaign)
{
    const cloud::Value* v = campaign.find(kPlacement);
    if (!v || v->isNull())
        return cloud::ValueList{};
    if (!v->isList())
        return std::nullopt;
    return v->asList();
}

QString entryName(const cloud::Value& entry)
{
    // Non-map entries, missing names and names that are not text all give an empty string. Callers
    // that must tell a nameless entry from a match also test for the key.
    if (!entry.isMap())
        return {};
    const cloud::Value* name = entry.asMap().find(kPlacementName);
    return name && name->isText() ? name->asText() : QString();
}

// A campaign the selections cannot read: its id goes to the log and it is left out.
bool malformed(const cloud::ValueMap& campaign, const QString& adId)
{
    // Only the presence of a value matters here, so the fallback 0 has no effect. Passing this
    // test is what lets the selections dereference maxSeenPerUser without checking it again.
    if (!placementList(campaign) || !AdManager::maxSeenPerUser(campaign, 0)) {
        velnor::logLine(QStringLiteral("Skipping malformed campaign: ") + adId);
        return true;
    }
    return false;
}

void sortByViews(QList<cloud::ValueMap>& campaigns)
{
    // The sort is stable: campaigns with equal counts keep the order in which the query returned
    // them.
    std::stable_sort(campaigns.begin(), campaigns.end(), [](const cloud::ValueMap& a, const cloud::ValueMap& b) {
        return a.value(kUserViewCount).toInt() < b.value(kUserViewCount).toInt();
    });
}

// One view-record read of a selection; a failure is kept, not thrown, so that
// every read started together is awaited before the selection goes on.
struct ViewRead {
    qint64 count = 0;
    std::exception_ptr failure;
};

// The arguments are taken by value because the coroutine outlives the loop iteration that starts
// it; references to loop variables could dangle once it suspends.
QCoro::Task<ViewRead> readViews(std::shared_ptr<cloud::Firestore> store, QString adId, QString uid)
{
    ViewRead out;
    try {
        const cloud::DocumentSnapshot record = co_await store->doc(viewPath(adId, uid)).get();
        out.count = viewCountOf(record);
    } catch (const std::exception&) {
        out.failure = std::current_exception();
    }
    co_return out;
}

// ---- picture checks ----

QCoro::Task<> validateImageUrl(QString url)
{
    // Strict parsing rejects malformed addresses instead of repairing them, and the host and
    // scheme tests refuse relative and non-web addresses before a request is made.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::runtime_error(QString(QStringLiteral("Error validating image URL: not a web address: ") + url).toStdString());
    velnor::http::Request head;
    // HEAD asks for the status without the picture's bytes. Any final status other than 200 counts
    // as a failure, even another success code such as 204.
    head.method = "HEAD";
    head.url = address;
    head.timeout = kPictureCheckTimeout;
    velnor::http::Response answer;
    try {
        answer = co_await velnor::http::send(head);
    } catch (const std::exception&) {
        throw std::runtime_error(
            QString(QStringLiteral("Error validating image URL: ") + velnor::currentExceptionText()).toStdString());
    }
    if (answer.status != 200)
        throw std::runtime_error(
            QString(QStringLiteral("Error validating image URL: Invalid image URL: ") + url).toStdString());
    velnor::logLine(QStringLiteral("Image URL validated: ") + url);
}

QCoro::Task<> checkOnePicture(QString placementName, QString url)
{
    // The failure ends here as a log line. If it escaped, one bad picture would make preloadAd
    // fail and the queue would not be refilled.
    try {
        co_await validateImageUrl(url);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error validating image for placement: ") + placementName + QStringLiteral(" - ")
                        + velnor::currentExceptionText());
    }
}

// Checks the pictures of every entry but "video", all at once; only logs.
QCoro::Task<> preloadAdImages(cloud::ValueList placements)
{
    // A QCoro task starts running when it is called, so filling the vector starts the checks side
    // by side, and the loop at the end only waits for them.
    std::vector<QCoro::Task<>> checks;
    for (const cloud::Value& entry : placements) {
        const QString name = entryName(entry);
        if (!entry.isMap() || name == QLatin1String("video"))
            continue;
        const QString url = entry.asMap().value(QStringLiteral("ImageURL")).toString();
        if (!entry.asMap().contains(QStringLiteral("ImageURL")) || url.isEmpty()
            || entry.asMap().value(QStringLiteral("ImageURL")).isNull())
            continue;
        checks.push_back(checkOnePicture(name, url));
    }
    for (QCoro::Task<>& check : checks)
        co_await std::move(check);
}

// ---- charging ----

enum class ChargeKind { Impression, Click };

struct ChargeOutcome {
    std::optional<qint64> viewCount; // the viewer's count after an impression that counted
};

// Adds one event to the named entry and takes its price from the budget, in
// the transaction. Writes nothing when the campaign lacks the entry.
void applyCharge(cloud::Transaction& t, const cloud::DocumentReference& ref, const cloud::ValueMap& campaign,
                 const QString& placementName, ChargeKind kind, double price)
{
    // The list is a copy of the one in the snapshot. It is edited here and written back whole,
    // because a single array element cannot be updated by its index in Firestore.
    std::optional<cloud::ValueList> placements = placementList(campaign);
    if (!placements || placements->isEmpty())
        return;
    qsizetype index = -1;
    // The first entry with the name wins, the same choice _getPlacement makes, so the price and
    // the counters belong to the same entry. The key test keeps a nameless entry from matching an
    // empty placement name.
    for (qsizetype i = 0; i < placements->size(); ++i)
        if (entryName(placements->at(i)) == placementName && placements->at(i).asMap().contains(kPlacementName)) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    cloud::ValueMap entry = placements->at(index).asMap();
    const QString counter = kind == ChargeKind::Impression ? kImpressions : kClicks;
    entry.insert(counter, entry.value(counter).toInt(0) + 1);

    // The charge never takes more than is left. With budget 10 and price 2, cost grows by 2 and
    // the budget becomes 8; with budget 0.03 and price 0.05, cost grows by 0.03 and the budget
    // becomes 0. A budget already below zero adds nothing to the cost.
    const double budget = campaign.value(kBudget).toDouble(0);
    const double rest = budget - price;
    const double cost = entry.value(kCost).toDouble(0);
    cloud::Value newBudget;
    if (rest >= 0) {
        entry.insert(kCost, cost + price);
        newBudget = rest;
    } else {
        entry.insert(kCost, cost + std::max(budget, 0.0));
        newBudget = qint64(0);
    }
    (*placements)[index] = cloud::Value(std::move(entry));
    // Counters, cost and budget go out in one update, so they cannot drift apart if the
    // transaction fails.
    cloud::ValueMap update;
    update.insert(kPlacement, cloud::Value(std::move(*placements)));
    update.insert(kBudget, newBudget);
    t.update(ref, std::move(update));
}

struct ChargeRequest {
    std::shared_ptr<cloud::Firestore> store;
    QString uid;
    QString adId;
    QString placementName;
    ChargeKind kind;
};

// One run of the transaction body. It may run again after a conflict, so it keeps its result in a
// local and changes nothing outside the transaction.
QCoro::Task<ChargeOutcome> chargeStep(cloud::Transaction t, ChargeRequest r)
{
    ChargeOutcome outcome;
    const cloud::DocumentReference campaignRef = r.store->doc(QStringLiteral("advertising/") + r.adId);
    const cloud::DocumentSnapshot campaign = co_await t.get(campaignRef);
    if (r.kind == ChargeKind::Click) {
        // A click on a campaign that no longer exists writes nothing and still succeeds. The
        // returned outcome has no view count, since clicks do not touch the viewer's record.
        if (campaign.exists()) {
            const cloud::ValueMap entry = AdManager::_getPlacement(campaign.data(), r.placementName);
            applyCharge(t, campaignRef, campaign.data(), r.placementName, r.kind,
                        AdManager::clickPrice(entry, r.adId, r.placementName));
        }
        co_return outcome;
    }
    const cloud::DocumentReference viewRef = r.store->doc(viewPath(r.adId, r.uid));
    // Both documents are read before the first write, as Firestore transactions require; moving
    // this read below applyCharge would break that order.
    const cloud::DocumentSnapshot record = co_await t.get(viewRef);
    const qint64 views = viewCountOf(record);
    const bool firstView = views == 0;
    if (!campaign.exists()) {
        // A first view of a campaign that is gone cannot be priced: nothing is
        // recorded. A later view still counts for the viewer.
        if (firstView)
            co_return outcome;
    } else {
        // When the campaign lacks the placement, the entry is empty, the price is 0 and
        // applyCharge writes nothing, but the view is still added to the viewer's record below.
        const cloud::ValueMap entry = AdManager::_getPlacement(campaign.data(), r.placementName);
        const double price = firstView ? AdManager::firstViewPrice(entry, r.adId, r.placementName)
                                       : AdManager::laterViewPrice(entry, r.adId, r.placementName);
        applyCharge(t, campaignRef, campaign.data(), r.placementName, r.kind, price);
    }
    cloud::ValueMap count;
    // The new count comes from the value read in this same transaction, so two windows that both
    // saw 3 cannot both store 4: the one that loses runs again and stores 5.
    count.insert(kViewCount, views + 1);
    t.set(viewRef, std::move(count), cloud::SetOptions{true});
    outcome.viewCount = views + 1;
    co_return outcome;
}

// The charge as one transaction, tried again after a short random pause while
// other clients win the race for the campaign. A charge that still fails is
// logged and reaches the caller.
QCoro::Task<ChargeOutcome> charge(ChargeRequest request)
{
    const QString what = request.kind == ChargeKind::Impression ? QStringLiteral("impression") : QStringLiteral("click");
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        bool retry = false;
        try {
            // The lambda hands chargeStep its own copy of the request, so each run's coroutine
            // frame owns its data and does not depend on the lambda's lifetime.
            auto step = [request](cloud::Transaction t) { return chargeStep(std::move(t), request); };
            const ChargeOutcome outcome = co_await request.store->runTransaction(step, 1);
            co_return outcome;
        } catch (const cloud::Error& e) {
            // Only errors the store marks as retryable are tried again. With the limit at 40, the
            // body is started at most 40 times by this loop, with up to 39 pauses between.
            retry = cloud::detail::isRetryable(e) && attempt < AdManager::kChargeAttempts;
            failure = std::current_exception();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (!retry) {
            // The stored exception is thrown again just to have a current exception while the log
            // text is built; the second rethrow then passes it to the caller.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception&) {
                velnor::logLine(QStringLiteral("Failed to charge campaign ") + request.adId
                                + QStringLiteral(", placement ") + request.placementName + QStringLiteral(", ")
                                + what + QStringLiteral(": ") + velnor::currentExceptionText());
            }
            std::rethrow_exception(failure);
        }
        // The upper bound of the pause grows with the attempts and excludes itself: attempt 1
        // waits 1 to 14 ms, attempt 5 waits 1 to 54 ms, and from attempt 15 on it stays at 1 to
        // 149 ms. The wait stands outside the handlers because co_await is not allowed in a catch
        // block.
        const int ceiling = std::min(5 + attempt * 10, 150);
        co_await QCoro::sleepFor(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, ceiling)));
    }
}

// Reads outside any transaction, for price queries only. The flag is written through a pointer
// into the awaiting caller's frame, so the caller must keep that variable alive until the task
// ends.
QCoro::Task<cloud::ValueMap> readPlacement(std::shared_ptr<cloud::Firestore> store, QString adId,
                                           QString placementName, bool* exists)
{
    const cloud::DocumentSnapshot campaign = co_await store->doc(QStringLiteral("advertising/") + adId).get();
    *exists = campaign.exists();
    co_return AdManager::_getPlacement(campaign.data(), placementName);
}

} // namespace

// ---- the manager ----

std::shared_ptr<AdManager> AdManager::create(std::shared_ptr<cloud::Firestore> store, QString uid)
{
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required: shared_from_this() in the asynchronous methods throws when no shared_ptr owns the
    // manager.
    return std::shared_ptr<AdManager>(new AdManager(std::move(store), std::move(uid)));
}

AdManager::AdManager(std::shared_ptr<cloud::Firestore> store, QString uid)
    : m_store(std::move(store))
    , m_uid(std::move(uid))
{
}

AdManager::~AdManager() = default;

void AdManager::retire()
{
    // The flag stops work that is still suspended from filling the queue again when it resumes.
    // The queue is emptied without emitting queueChanged.
    m_retired = true;
    m_queue.clear();
}

void AdManager::setQueue(QList<cloud::ValueMap> queue)
{
    if (m_retired)
        return;
    m_queue = std::move(queue);
    Q_EMIT queueChanged();
}

QCoro::Task<> AdManager::initialize()
{
    // Holding a reference in the coroutine frame keeps the manager alive across the wait, even if
    // its owner lets go of it. The other asynchronous methods do the same.
    const auto self = shared_from_this();
    QList<cloud::ValueMap> selection = co_await preloadAd();
    setQueue(std::move(selection));
}

QCoro::Task<> AdManager::loadNextAd()
{
    const auto self = shared_from_this();
    if (!m_queue.isEmpty())
        co_return;
    QList<cloud::ValueMap> selection = co_await preloadAd();
    setQueue(std::move(selection));
}

std::optional<cloud::ValueMap> AdManager::getNextAd()
{
    if (m_queue.isEmpty())
        return std::nullopt;
    // Takes the head without looking at its placements or at the viewer's cap, unlike takeNextAd.
    cloud::ValueMap head = m_queue.takeFirst();
    Q_EMIT queueChanged();
    return head;
}

std::optional<cloud::ValueMap> AdManager::firstAdWith(const QString& placementName) const
{
    for (const cloud::ValueMap& campaign : m_queue)
        if (hasPlacement(campaign, placementName) && !atQueueCap(campaign))
            return campaign;
    return std::nullopt;
}

std::optional<cloud::ValueMap> AdManager::takeNextAd(const QString& placementName)
{
    for (qsizetype i = 0; i < m_queue.size(); ++i)
        if (hasPlacement(m_queue[i], placementName) && !atQueueCap(m_queue[i])) {
            // Removing an element shifts the later indexes, which is harmless because the loop is
            // left at once.
            cloud::ValueMap campaign = m_queue.takeAt(i);
            Q_EMIT queueChanged();
            return campaign;
        }
    return std::nullopt;
}

QCoro::Task<QList<cloud::ValueMap>> AdManager::preloadAd()
{
    const auto self = shared_from_this();
    QList<cloud::ValueMap> selection = co_await selectQueue();

    // The flags are only raised here, never lowered, and the loop stops once all three are up. A
    // retired manager leaves them alone but still returns its selection.
    if (!m_retired) {
        for (const cloud::ValueMap& campaign : selection) {
            if (session().squareAdAvailable() && session().sidebarAdAvailable() && session().webBannerAdAvailable())
                break;
            for (const cloud::Value& entry : placementList(campaign).value_or(cloud::ValueList{})) {
                if (!entry.isMap() || !entry.asMap().contains(kPlacementName))
                    continue;
                const QString name = entryName(entry);
                if (name == QLatin1String("square"))
                    session().setSquareAdAvailable(true);
                else if (name == QLatin1String("sidebar"))
                    session().setSidebarAdAvailable(true);
                else if (name == QLatin1String("webbanner"))
                    session().setWebBannerAdAvailable(true);
            }
        }
    }

    // The selection is handed back only after the picture checks end, so initialize and loadNextAd
    // fill the queue no sooner than that. A failed check does not remove a campaign.
    std::vector<QCoro::Task<>> checks;
    for (const cloud::ValueMap& campaign : selection)
        checks.push_back(preloadAdImages(placementList(campaign).value_or(cloud::ValueList{})));
    for (QCoro::Task<>& check : checks)
        co_await std::move(check);
    co_return selection;
}

QCoro::Task<QList<cloud::ValueMap>> AdManager::selectQueue()
{
    const auto self = shared_from_this();
    const cloud::QuerySnapshot answer = co_await fundedCampaigns(m_store).get();
    // Read after the query has answered, so a province changed during the wait is the one that is
    // matched.
    const QString province = session().wilaya();

    QList<cloud::ValueMap> kept;
    std::vector<QCoro::Task<ViewRead>> reads;
    for (const cloud::DocumentSnapshot& doc : answer.docs()) {
        cloud::ValueMap campaign = doc.data();
        campaign.insert(QStringLiteral("id"), doc.id());
        const cloud::Value* wilaya = campaign.find(QStringLiteral("wilaya"));
        // The queue demands an explicit target: a campaign without a text province is left out
        // here, while the video selection treats a missing one as "ALL".
        const bool targeted = wilaya && wilaya->isText()
                              && (wilaya->asText() == QLatin1String("ALL") || wilaya->asText() == province);
        if (!targeted || malformed(campaign, doc.id()))
            continue;
        reads.push_back(readViews(m_store, doc.id(), m_uid));
        kept.append(std::move(campaign));
    }
    QList<cloud::ValueMap> selection;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const ViewRead read = co_await std::move(reads[size_t(i)]);
        cloud::ValueMap campaign = std::move(kept[i]);
        // A failed read counts as 0 views, so the campaign stays in and sorts to the front instead
        // of sinking the whole selection.
        campaign.insert(kUserViewCount, read.failure ? 0 : read.count);
        // The count must be below the cap, 7 when none is set: with 6 views the campaign is kept,
        // with 7 it is dropped. A cap of 0 shuts it out from the start.
        if (double(campaign.value(kUserViewCount).toInt()) < *maxSeenPerUser(campaign, 7))
            selection.append(std::move(campaign));
    }
    sortByViews(selection);
    co_return selection;
}

QCoro::Task<> AdManager::preloadAdsVideos()
{
    const auto self = shared_from_this();
    if (m_videoPreloadRunning) {
        // Later callers wait for the running pass to signal its end. They return normally whether
        // that pass succeeded or failed.
        co_await qCoro(this, &AdManager::videoPreloadFinished);
        co_return;
    }
    m_videoPreloadRunning = true;
    try {
        co_await runVideoPreload();
    } catch (const std::exception&) {
        // Catching the failure here lets the flag be cleared and the signal sent; otherwise the
        // waiting callers would never resume and later calls would wait too.
        velnor::logLine(QStringLiteral("Error preloading ads: ") + velnor::currentExceptionText());
    }
    m_videoPreloadRunning = false;
    Q_EMIT videoPreloadFinished();
}

QCoro::Task<> AdManager::runVideoPreload()
{
    const cloud::QuerySnapshot answer = co_await fundedCampaigns(m_store).get();
    const QString province = session().wilaya();

    QList<cloud::ValueMap> kept;
    std::vector<QCoro::Task<ViewRead>> reads;
    for (const cloud::DocumentSnapshot& doc : answer.docs()) {
        cloud::ValueMap campaign = doc.data();
        campaign.insert(QStringLiteral("id"), doc.id());
        const cloud::Value* wilaya = campaign.find(QStringLiteral("wilaya"));
        const QString target = wilaya && !wilaya->isNull() ? wilaya->toString() : QStringLiteral("ALL");
        if ((target != QLatin1String("ALL") && target != province) || malformed(campaign, doc.id()))
            continue;
        reads.push_back(readViews(m_store, doc.id(), m_uid));
        kept.append(std::move(campaign));
    }
    // Every read ends before a failure is passed on.
    std::vector<ViewRead> results;
    for (QCoro::Task<ViewRead>& read : reads)
        results.push_back(co_await std::move(read));
    QList<cloud::ValueMap> fresh;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // One failed view read ends the pass before the session is touched, so the earlier cached
        // ads and flag remain. The queue selection is more lenient.
        if (results[size_t(i)].failure)
            std::rethrow_exception(results[size_t(i)].failure);
        cloud::ValueMap campaign = std::move(kept[i]);
        const double cap = *maxSeenPerUser(campaign, 1);
        campaign.insert(kUserViewCount, results[size_t(i)].count);
        // Writes the video default of 1 into the map itself, so that later readers of the cached
        // campaign do not apply another fallback, such as the queue's 7.
        if (!campaign.contains(kMaxSeen) || campaign.value(kMaxSeen).isNull())
            campaign.insert(kMaxSeen, qint64(1));
        for (const cloud::Value& entry : placementList(campaign).value_or(cloud::ValueList{}))
            if (entryName(entry) == QLatin1String("video")) {
                const cloud::Value url = entry.asMap().value(QStringLiteral("ImageURL"));
                // If a campaign has several video entries, the last one's address stays.
                campaign.insert(QStringLiteral("videoUrl"), url.isNull() ? QString() : url.toString());
            }
        if (double(results[size_t(i)].count) < cap)
            fresh.append(std::move(campaign));
    }
    sortByViews(fresh);
    // Checked after the last wait, directly before the shared list is replaced, so a manager
    // retired during the reads changes nothing in the session.
    if (m_retired)
        co_return;
    session().setCachedAds(std::move(fresh));
    // Asks the session's list because the local one has been moved from.
    session().setVideoAdAvailable(!session().cachedAds().isEmpty());
}

// ---- charging ----

QCoro::Task<> AdManager::trackImpression(QString adId, QString placementName, bool isFirstView)
{
    // The transaction reads the viewer's record itself; the caller's belief
    // only tells what it expected.
    Q_UNUSED(isFirstView);
    const auto self = shared_from_this();
    if (m_retired)
        co_return;
    ChargeRequest request{m_store, m_uid, adId, placementName, ChargeKind::Impression};
    const ChargeOutcome outcome = co_await charge(std::move(request));
    // No count comes back when a first view found its campaign gone; the queue then stays as it
    // is.
    if (outcome.viewCount)
        noteImpression(adId, *outcome.viewCount);
}

QCoro::Task<> AdManager::trackClick(QString adId, QString placementName)
{
    const auto self = shared_from_this();
    if (m_retired)
        co_return;
    ChargeRequest request{m_store, m_uid, adId, placementName, ChargeKind::Click};
    co_await charge(std::move(request));
}

void AdManager::noteImpression(const QString& adId, qint64 viewCount)
{
    if (m_retired)
        return;
    bool changed = false;
    for (cloud::ValueMap& campaign : m_queue)
        if (campaign.value(QStringLiteral("id")).toString() == adId) {
            // The queued count always rises by at least one and catches up with the store: with 2
            // queued and 5 stored it becomes 5, with 4 queued and 3 reported it becomes 5. The
            // queue is not sorted again.
            campaign.insert(kUserViewCount, std::max(viewCount, campaign.value(kUserViewCount).toInt() + 1));
            changed = true;
        }
    if (changed)
        Q_EMIT queueChanged();
}

QCoro::Task<double> AdManager::calculateFirstViewCost(QString adId, QString placementName)
{
    const auto self = shared_from_this();
    bool exists = false;
    const cloud::ValueMap entry = co_await readPlacement(m_store, adId, placementName, &exists);
    // A missing campaign is an error here, whereas the other two cost queries answer 0 for it.
    if (!exists)
        throw cloud::storeError(QStringLiteral("not-found"), QStringLiteral("No campaign ") + adId);
    co_return firstViewPrice(entry, adId, placementName);
}

QCoro::Task<double> AdManager::calculateImpressionCost(QString adId, QString placementName)
{
    const auto self = shared_from_this();
    bool exists = false;
    const cloud::ValueMap entry = co_await readPlacement(m_store, adId, placementName, &exists);
    co_return exists ? laterViewPrice(entry, adId, placementName) : 0.0;
}

QCoro::Task<double> AdManager::calculateClickCost(QString adId, QString placementName)
{
    const auto self = shared_from_this();
    bool exists = false;
    const cloud::ValueMap entry = co_await readPlacement(m_store, adId, placementName, &exists);
    co_return exists ? clickPrice(entry, adId, placementName) : 0.0;
}

QCoro::Task<qint64> AdManager::fetchViewCount(QString adId)
{
    const auto self = shared_from_this();
    const cloud::DocumentSnapshot record = co_await m_store->doc(viewPath(adId, m_uid)).get();
    co_return viewCountOf(record);
}

// ---- campaign maps and prices ----

cloud::ValueMap AdManager::_getPlacement(const cloud::ValueMap& campaign, const QString& placementName)
{
    for (const cloud::Value& entry : placementList(campaign).value_or(cloud::ValueList{}))
        if (entry.isMap() && entry.asMap().contains(kPlacementName) && entryName(entry) == placementName)
            return entry.asMap();
    return {};
}

bool AdManager::hasPlacement(const cloud::ValueMap& campaign, const QString& placementName)
{
    return !_getPlacement(campaign, placementName).isEmpty();
}

std::optional<double> AdManager::maxSeenPerUser(const cloud::ValueMap& campaign, double fallback)
{
    const cloud::Value* v = campaign.find(kMaxSeen);
    if (!v || v->isNull())
        return fallback;
    // A cap that is text, infinite or not a number gives no value, which malformed turns into
    // leaving the campaign out.
    if (!v->isNumber() || !std::isfinite(v->toDouble()))
        return std::nullopt;
    return v->toDouble();
}

bool AdManager::atQueueCap(const cloud::ValueMap& campaign)
{
    const std::optional<double> cap = maxSeenPerUser(campaign, 7);
    // An unreadable cap counts as reached, so such a campaign is not offered. The comparison uses
    // doubles because a cap may be fractional: 2.5 still allows a viewer with 2 views but not one
    // with 3.
    return !cap || double(campaign.value(kUserViewCount).toInt()) >= *cap;
}

double AdManager::priceOf(const cloud::ValueMap& entry, const QString& key, const QString& adId,
                          const QString& placementName)
{
    const cloud::Value* v = entry.find(key);
    if (!v)
        return 0;
    double price = 0;
    if (v->isNumber()) {
        price = v->toDouble();
    } else if (v->isText()) {
        bool ok = false;
        // Surrounding spaces are accepted, so " 1.5 " gives 1.5, but a decimal comma is not: "1,5"
        // fails to convert and counts as 0.
        price = v->asText().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        return 0;
    }
    // Text such as "inf" or "nan" converts successfully, so the range is tested after both
    // branches. A negative price would otherwise add to the budget when charged.
    if (!std::isfinite(price) || price < 0) {
        velnor::logLine(QStringLiteral("Ignoring invalid ") + key + QStringLiteral(" of campaign ") + adId
                        + QStringLiteral(", placement ") + placementName);
        return 0;
    }
    return price;
}

double AdManager::firstViewPrice(const cloud::ValueMap& entry, const QString& adId, const QString& placementName)
{
    // CPM is divided by 1000 for a single view, while CPU is added in full. With CPU 2 and CPM 500
    // the first view costs 2 + 0.5 = 2.5 and each later one 0.5.
    return priceOf(entry, QStringLiteral("CPU"), adId, placementName)
           + priceOf(entry, QStringLiteral("CPM"), adId, placementName) / 1000.0;
}

double AdManager::laterViewPrice(const cloud::ValueMap& entry, const QString& adId, const QString& placementName)
{
    return priceOf(entry, QStringLiteral("CPM"), adId, placementName) / 1000.0;
}

double AdManager::clickPrice(const cloud::ValueMap& entry, const QString& adId, const QString& placementName)
{
    return priceOf(entry, QStringLiteral("CPC"), adId, placementName);
}
