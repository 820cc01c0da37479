/*
 * Decides whether the running program version may go on, and builds the dialog that blocks it when
 * not. One of the two factories fills in what differs between the shells, fetchVersions() reads
 * the matching document, and its map is then handed to checkForUpdates(). That method asks
 * verdict() for the outcome and dialog() for the options. The class does not chain the read and
 * the check itself, so the caller carries the map from one to the other.
 */
#include "responsive/version_gate.h"

#include "cloud/app.h"
#include "toolkit/dialogs.h"
#include "utils/url_launcher.h"

#include <QPointer>

namespace {

const QString kTeacherCategory = QStringLiteral("استاذ");

// A missing key or a value that is not a boolean counts as "not false", so an incomplete document
// withdraws nothing.
bool isFalse(const cloud::ValueMap& map, const char* key)
{
    const cloud::Value* v = map.find(QString::fromLatin1(key));
    return v && v->isBool() && !v->asBool();
}

bool arabic(const QString& editionCode)
{
    return editionCode == QLatin1String("DZ") || editionCode == QLatin1String("MA");
}

// An empty or unlaunchable address makes the press do nothing.
void openIfPossible(const QString& address)
{
    const QUrl url(address);
    if (!address.isEmpty() && url_launcher::canLaunch(url))
        url_launcher::launch(url);
}

} // namespace

VersionGate::VersionGate(QString version, Dialogs dialogs)
    : m_version(std::move(version))
    , m_dialogs(std::move(dialogs))
{
}

VersionGate VersionGate::forNarrowShell()
{
    const cloud::Settings settings = cloud::settings();
    const QString store = settings.links.appStorePage;
    Dialogs dialogs;
    dialogs.arabicUpdateText = QStringLiteral("لضمان استمرار التطبيق بالعمل بشكل كامل و أمن يجب تحديث التطبيق");
    // The address is captured by value because the function outlives the local settings. The
    // document's data is ignored here.
    dialogs.updateAddress = [store](const cloud::ValueMap&) { return store; };
    dialogs.outOfServiceAddress = store;
    return VersionGate(settings.version, std::move(dialogs));
}

VersionGate VersionGate::forWideShell()
{
    const cloud::Settings settings = cloud::settings();
    Dialogs dialogs;
    dialogs.arabicUpdateText = QStringLiteral("لضمان استمرار البرنامج بالعمل بشكل كامل و أمن يجب تحديث التطبيق");
    // The address comes from the document, which is not known yet when the gate is made, so it is
    // looked up when the dialog is built. A missing or non-text LinkP gives an empty address.
    dialogs.updateAddress = [](const cloud::ValueMap& versions) {
        const cloud::Value* link = versions.find(QStringLiteral("LinkP"));
        return link && link->isText() ? link->asText() : QString();
    };
    dialogs.outOfServiceAddress = settings.links.linksPage;
    return VersionGate(settings.wideVersion, std::move(dialogs));
}

QCoro::Task<cloud::ValueMap> VersionGate::fetchVersions() const
{
    // Copied before the co_await, so nothing after the suspension reads the gate's members.
    const QString version = m_version;
    const cloud::QuerySnapshot all = co_await cloud::firestore()->collection(QStringLiteral("versions")).get();
    for (const cloud::DocumentSnapshot& doc : all.docs()) {
        const cloud::Value* v = doc.data().find(QStringLiteral("version"));
        if (v && v->isText() && v->asText() == version)
            co_return doc.data();
    }
    // verdict() turns this empty map into Pass, so a version without a document is not blocked.
    co_return cloud::ValueMap();
}

VersionGate::Verdict VersionGate::verdict(const cloud::ValueMap& versions, const QString& editionCode,
                                          const QString& category)
{
    if (versions.isEmpty())
        return Verdict::Pass;
    // For example, with DZ false and DZTeacher true, a student in "DZ" gets Update while a teacher
    // there passes, because the DZ flag skips the teacher category.
    const bool withdrawn = (isFalse(versions, "DZ") && editionCode == QLatin1String("DZ") && category != kTeacherCategory)
        || (isFalse(versions, "MA") && editionCode == QLatin1String("MA"))
        || (isFalse(versions, "FR") && editionCode == QLatin1String("FR"))
        || (isFalse(versions, "DZTeacher") && category == kTeacherCategory);
    if (withdrawn)
        return Verdict::Update;
    if (isFalse(versions, "work"))
        return Verdict::OutOfService;
    return Verdict::Pass;
}

// Call it for Update or OutOfService only: anything but Update takes the out-of-service address.
toolkit::DialogOptions VersionGate::dialog(Verdict verdict, const cloud::ValueMap& versions,
                                        const QString& editionCode) const
{
    const bool ar = arabic(editionCode);
    const QString address = verdict == Verdict::Update ? m_dialogs.updateAddress(versions)
                                                       : m_dialogs.outOfServiceAddress;
    toolkit::DialogOptions options;
    options.objectName = QStringLiteral("versionGateDialog");
    options.title = ar ? QStringLiteral("تحديث جديد") : QStringLiteral("Nouvelle mise à jour");
    if (ar)
        options.text = verdict == Verdict::Update
            ? m_dialogs.arabicUpdateText
            : QStringLiteral("لضمان استمرار التطبيق بالعمل بشكل كامل و أمن يجب تحديث التطبيق");
    else
        options.text = QStringLiteral("Pour garantir que l'application continue de fonctionner correctement, "
                                   "l'application doit être mise à jour.");
    toolkit::DialogAction button;
    button.text = ar ? QStringLiteral("تحديث") : QStringLiteral("Mise à jour");
    button.closes = false;
    // The press comes long after this call has returned, so the button keeps its own copy of the
    // address.
    button.onPressed = [address] { openIfPossible(address); };
    options.actions = {button};
    options.dismissible = false;
    options.rightToLeft = ar;
    return options;
}

// The map and strings are taken by value because a coroutine's reference parameters could dangle
// once it is suspended.
QCoro::Task<> VersionGate::checkForUpdates(QWidget* context, cloud::ValueMap versions, QString editionCode,
                                           QString category) const
{
    const Verdict v = verdict(versions, editionCode, category);
    if (v == Verdict::Pass || !context)
        co_return;
    toolkit::DialogOptions options = dialog(v, versions, editionCode);
    co_await toolkit::showDialog(context, std::move(options));
}
