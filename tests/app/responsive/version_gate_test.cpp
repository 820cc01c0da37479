/*
 * Checks the version gate at three levels: the pure verdict on a map of flags, the dialogs that
 * real shells show for a stored versions document, and the order in which the versions and the
 * user may arrive. GateFixture supplies an app with known link pages and catches the addresses the
 * dialogs open, so a button's effect can be compared with an expected URL. The dialog is looked up
 * on the navigator as the top overlay. Documents must be stored before a shell opens, since the
 * shell asks for its version while starting.
 */
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "responsive/version_gate.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

using shells_test::ShellFixture;
using Verdict = VersionGate::Verdict;

namespace {

const QString kGateTeacher = QStringLiteral("استاذ");
const QString kGateStudent = QStringLiteral("طالب بكالوريا");
const QString kGateInstitution = QStringLiteral("مؤسسة");

// Builds the data of a versions document from flag names and values. The version is put in first,
// so flags({}) is a document that exists but has no flags, unlike the empty map used for no
// document.
cloud::ValueMap flags(std::initializer_list<std::pair<const char*, cloud::Value>> entries)
{
    cloud::ValueMap map;
    map.insert(QStringLiteral("version"), QStringLiteral("1.0.94"));
    for (const auto& [key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// Receives the addresses handed to the system's handler.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object system, so it has to stay a slot
    // named "open" that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// Adds link pages and URL capture to the shell fixture. The URL handlers are global to the process
// and point at the member `urls`, so TearDown removes them while that object still exists.
class GateFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        cloud::Settings settings;
        settings.links.appStorePage = QStringLiteral("https://store.example/velnor");
        settings.links.linksPage = QStringLiteral("https://links.example/velnor");
        // The app is made before any shell opens, so the two addresses above are the ones the
        // out-of-service and store buttons are expected to open.
        app = project.makeDefaultApp(settings);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ShellFixture::TearDown();
    }
    // The top route if it is an overlay, otherwise null, so a plain page on top counts as no
    // dialog.
    QWidget* dialog() const
    {
        QWidget* top = nav->top();
        return top && nav->isOverlay(top) ? top : nullptr;
    }
    UrlRecorder urls;
};

// A shell whose start steps the test runs one by one.
class SteppedShell : public HomeShell {
public:
    SteppedShell()
        : HomeShell(VersionGate::forWideShell(), nullptr)
    {
    }
    using HomeShell::checkForUpdates;
    using HomeShell::fetchUserCountry;

protected:
    // Left empty because this shell has no pages of its own to lay out; only its fetching and its
    // gate are exercised.
    void rebuild() override {}
};

} // namespace

TEST(VersionGateVerdict, OnlyFalseWithdrawsAndAWithdrawalWinsOverOutOfService)
{
    const cloud::Value no = false;
    const cloud::Value yes = true;
    struct Case {
        const char* name;
        cloud::ValueMap versions;
        QString edition;
        QString category;
        Verdict expected;
    };
    // A flag blocks only as a boolean false: a missing flag, the number 0 and the text "false" all
    // pass. The edition flags do not touch teachers, who answer to DZTeacher whatever their
    // edition, so an FR account with the category استاذ gets Update from it. An institution counts
    // as a non-teacher. With both MA and work false, an MA student gets Update, not OutOfService.
    const std::vector<Case> cases = {
        {"no document", cloud::ValueMap(), "DZ", kGateStudent, Verdict::Pass},
        {"every flag true", flags({{"DZ", yes}, {"MA", yes}, {"FR", yes}, {"DZTeacher", yes}, {"work", yes}}), "DZ",
         kGateStudent, Verdict::Pass},
        {"flags missing", flags({}), "FR", "enseignant", Verdict::Pass},
        {"not a boolean", flags({{"DZ", cloud::Value(0)}, {"work", QStringLiteral("false")}}), "DZ", kGateStudent,
         Verdict::Pass},
        {"DZ blocks a student", flags({{"DZ", no}}), "DZ", kGateStudent, Verdict::Update},
        {"DZ blocks an institution", flags({{"DZ", no}}), "DZ", kGateInstitution, Verdict::Update},
        {"DZ spares a teacher", flags({{"DZ", no}}), "DZ", kGateTeacher, Verdict::Pass},
        {"DZ spares MA", flags({{"DZ", no}}), "MA", "طالب ثانية باك", Verdict::Pass},
        {"MA blocks MA", flags({{"MA", no}}), "MA", "طالب ثانية باك", Verdict::Update},
        {"FR blocks FR", flags({{"FR", no}}), "FR", "enseignant", Verdict::Update},
        {"DZTeacher blocks a teacher of any edition", flags({{"DZTeacher", no}}), "FR", kGateTeacher, Verdict::Update},
        {"DZTeacher spares an institution", flags({{"DZTeacher", no}}), "DZ", kGateInstitution, Verdict::Pass},
        {"out of service for all", flags({{"work", no}}), "", "", Verdict::OutOfService},
        {"both: only the update", flags({{"MA", no}, {"work", no}}), "MA", "طالب ثانية باك", Verdict::Update},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionGate::verdict(c.versions, c.edition, c.category), c.expected);
    }
}

TEST_F(GateFixture, EachShellBlocksWithItsOwnDialogThatCannotBeDismissed)
{
    // The narrow shell asks about 1.0.95, the wide one about 1.0.94.
    struct Case {
        const char* name;
        QByteArray versions;
        QString country;
        QString type;
        bool wide;
        QString text;         // empty: no dialog
        QString button;
        QString opens;        // empty: the button opens nothing
    };
    // The two Arabic texts differ in one word, التطبيق in the narrow shell and البرنامج in the
    // wide one, so a mix-up of the shells' texts fails the comparison.
    const QString arabicApp = QStringLiteral("لضمان استمرار التطبيق بالعمل بشكل كامل و أمن يجب تحديث التطبيق");
    const QString arabicProgram = QStringLiteral("لضمان استمرار البرنامج بالعمل بشكل كامل و أمن يجب تحديث التطبيق");
    const QString french = QStringLiteral("Pour garantir que l'application continue de fonctionner correctement, "
                                          "l'application doit être mise à jour.");
    // The expected address depends on the shell and the verdict. The narrow shell opens the store
    // page in both verdicts. The wide one opens LinkP for an update and the links page when out of
    // service, and opens nothing when LinkP is missing or is not a web address.
    const std::vector<Case> cases = {
        {"wide, withdrawn for the edition", R"("v": {"version": "1.0.94", "MA": false, "LinkP": "https://example.com/new"})",
         "MA", "طالب ثانية باك", true, arabicProgram, "تحديث", "https://example.com/new"},
        {"wide, withdrawn for teachers", R"("v": {"version": "1.0.94", "DZTeacher": false, "LinkP": "https://example.com/t"})",
         "DZ", kGateTeacher, true, arabicProgram, "تحديث", "https://example.com/t"},
        {"wide, withdrawn, a link outside the web", R"("v": {"version": "1.0.94", "DZ": false, "LinkP": "file:///etc/passwd"})",
         "DZ", kGateStudent, true, arabicProgram, "تحديث", ""},
        {"wide, withdrawn, no link", R"("v": {"version": "1.0.94", "FR": false})", "FR", "enseignant", true, french,
         "Mise à jour", ""},
        {"wide, out of service", R"("v": {"version": "1.0.94", "work": false})", "FR", "enseignant", true, french,
         "Mise à jour", "https://links.example/velnor"},
        {"wide, both: the update dialog only", R"("v": {"version": "1.0.94", "DZ": false, "work": false, "LinkP": "https://example.com/new"})",
         "DZ", kGateInstitution, true, arabicProgram, "تحديث", "https://example.com/new"},
        {"narrow, withdrawn for the edition", R"("v": {"version": "1.0.95", "DZ": false})", "DZ", kGateStudent, false,
         arabicApp, "تحديث", "https://store.example/velnor"},
        {"narrow, out of service", R"("v": {"version": "1.0.95", "work": false})", "MA", "طالب ثانية باك", false,
         arabicApp, "تحديث", "https://store.example/velnor"},
        {"narrow reads only its own version", R"("v": {"version": "1.0.94", "work": false})", "MA", "طالب ثانية باك",
         false, "", "", ""},
        {"wide reads only its own version", R"("v": {"version": "1.0.95", "work": false})", "MA", "طالب ثانية باك", true,
         "", "", ""},
        {"teacher spared by DZ", R"("v": {"version": "1.0.94", "DZ": false})", "DZ", kGateTeacher, true, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored versions outlive a case, so they are deleted first; otherwise a flag from the
        // previous round could answer this one.
        const cloud::QuerySnapshot old = cloud::blockingWait(cloud::firestore()->collection("versions").get());
        for (const auto& doc : old.docs())
            cloud::blockingWait(doc.reference().del());
        // The short key "v" is expanded to the path "versions/v". The quotes are part of the
        // pattern, so the field "version" is left alone.
        project.load("{\"documents\": {" + QByteArray(c.versions).replace("\"v\"", "\"versions/v\"") + "}}");
        urls.opened.clear();
        signInAs(c.country, c.type);
        loadSession();
        openShell(c.wide ? 1280 : 400);
        if (c.text.isEmpty()) {
            // With no dialog to wait for, the shell gets 150 ms in which a wrong one could appear.
            ProcessEventsFor(150);
            EXPECT_EQ(dialog(), nullptr);
            continue;
        }
        ASSERT_TRUE(WaitFor([this] { return dialog() != nullptr; }));
        QWidget* d = dialog();
        // The title has no column of its own: the button's label tells the Arabic texts from the
        // French ones.
        EXPECT_EQ(d->findChild<QLabel*>("dialogTitle")->text(),
                  c.button == "تحديث" ? QStringLiteral("تحديث جديد") : QStringLiteral("Nouvelle mise à jour"));
        EXPECT_EQ(d->findChild<QLabel*>("dialogText")->text(), c.text);

        QTest::keyClick(d, Qt::Key_Escape);
        // Escape goes to the dialog itself and maybePop asks the navigator, so both routes to
        // dismissal are tried before the dialog is checked.
        nav->maybePop();
        settle();
        EXPECT_EQ(dialog(), d) << "neither Escape nor back closes it";

        QPushButton* b = toolkit::dialogButton(nav, c.button);
        ASSERT_NE(b, nullptr);
        b->click();
        settle();
        EXPECT_EQ(dialog(), d) << "the button leaves the dialog open";
        EXPECT_EQ(urls.opened, c.opens.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(c.opens)});
        // All routes are counted, not just the top one, because a second dialog could lie hidden
        // under the first.
        int overlays = 0;
        for (QWidget* w : nav->routes())
            overlays += nav->isOverlay(w) ? 1 : 0;
        EXPECT_EQ(overlays, 1) << "one dialog, never both";
    }
}

TEST_F(GateFixture, TheGateWaitsForTheUsersEditionAndCategory)
{
    project.load(R"({"documents": {"versions/v": {"version": "1.0.94", "MA": false}}})");
    // loadSession is left out on purpose, so the session does not hold this account's edition when
    // the gate gets its answer.
    signInAs("MA", "طالب ثانية باك");
    auto* shell = new SteppedShell;
    nav->pushAndRemoveUntil(shell);
    // The versions answer comes first, while the edition is still unknown...
    shell->checkForUpdates();
    // The 200 ms let the versions answer arrive and be judged without an edition. MA is withdrawn,
    // but nothing may show until it is known that the user belongs to MA.
    ProcessEventsFor(200);
    EXPECT_EQ(dialog(), nullptr);
    // ...and the withdrawal still takes effect once the user's document is read.
    shell->fetchUserCountry();
    EXPECT_TRUE(WaitFor([this] { return dialog() != nullptr; }));
    EXPECT_EQ(shell->editionCode(), QStringLiteral("MA"));
}

#include "version_gate_test.moc"
