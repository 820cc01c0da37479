/*
 * Checks which parts of the source tree may include which. The first test scans the real tree and
 * compares the edges found with allowedForNow(), failing both for an edge that is not listed and
 * for a listed entry that no edge uses. The second writes a small tree into a temporary folder and
 * compares the rules reported for each file with a table, so it tests the scan that the first test
 * relies on.
 */
#include "include_edges.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "test_paths.h"

namespace {

// One line per edge for the failure message. Include and rule are filled in together, so a percent
// sign in the include is not taken for a place marker.
QString describe(const QList<IncludeEdge>& edges)
{
    QString text;
    for (const IncludeEdge& e : edges)
        text += QStringLiteral("%1:%2 includes %3 (%4)\n").arg(e.file).arg(e.line).arg(e.include, e.rule);
    return text;
}

} // namespace

TEST(IncludeEdges, SourceTreeKeepsItsLayers)
{
    const QSet<QString> widgets = qtWidgetHeaders();
    // With an empty header set the scan would have no widget names to compare includes with, and
    // the test could pass without checking them.
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget"))) << "Qt Widgets headers not found";
    const QList<IncludeEdge> edges = forbiddenIncludeEdges(velnor::test::besideProgram(VELNOR_SOURCE_DIR), widgets);
    QList<IncludeEdge> unexpected;
    QSet<QString> used;
    for (const IncludeEdge& e : edges) {
        bool allowed = false;
        // Matching is by file and rule, not by line, so one allowance covers several edges of the
        // same rule in that file.
        for (const AllowedEdge& a : allowedForNow())
            if (e.file == QLatin1String(a.file) && e.rule == QLatin1String(a.rule)) {
                allowed = true;
                used.insert(e.file + QLatin1Char('|') + e.rule);
            }
        if (!allowed)
            unexpected.append(e);
    }
    EXPECT_TRUE(unexpected.isEmpty()) << describe(unexpected).toStdString();
    // An allowance whose file keeps the rule now is taken out of the list.
    for (const AllowedEdge& a : allowedForNow())
        EXPECT_TRUE(used.contains(QString::fromLatin1(a.file) + QLatin1Char('|') + QString::fromLatin1(a.rule)))
            << a.file << " no longer breaks \"" << a.rule << "\": take it out of allowedForNow()";
}

// Each file of a small tree holds one include; the scan must name exactly the
// forbidden ones, with their rule.
TEST(IncludeEdges, EachForbiddenEdgeIsFound)
{
    struct Case {
        const char* file;
        const char* line;
        const char* rule; // empty when allowed
    };
    // The folder of the file decides which rules apply. The last rows hold calls instead of
    // includes: cloud::firestore() in app/screens is an edge, while the same call in app/services
    // or after // is not, nor is firestore() without the cloud:: prefix.
    const Case cases[] = {
        {"toolkit/a.cpp", "#include \"screens/login_screen.h\"", "toolkit -> app"},
        {"toolkit/b.h", "#include \"utils/global_variables.h\"", "toolkit -> app"},
        {"toolkit/c.cpp", "#include \"toolkit/navigator.h\"", ""},
        {"toolkit/d.cpp", "#include \"common/log.h\"", ""},
        {"cloud/a.cpp", "#include \"toolkit/image_loader.h\"", "cloud -> toolkit/app"},
        {"cloud/b/c.cpp", "#  include \"resources/auth_methods.h\"", "cloud -> toolkit/app"},
        {"cloud/d.cpp", "#include <QLabel>", "cloud -> Qt Widgets"},
        {"cloud/e.cpp", "#include <QtWidgets/QWidget>", "cloud -> Qt Widgets"},
        {"cloud/f.cpp", "#include <QNetworkReply>", ""},
        {"cloud/g.cpp", "#include \"cloud/local/sqlite.h\"", ""},
        {"app/utils/a.cpp", "#include \"screens/feed/feed_screen.h\"", "app/utils -> app/screens"},
        {"app/utils/b.cpp", "#include \"widgets/app_logo.h\"", ""},
        {"app/screens/a.cpp", "#include \"cloud/firestore/local/local_firestore.h\"", "app -> cloud local back end"},
        {"app/resources/b.cpp", "#include \"cloud/local/project_db.h\"", "app -> cloud local back end"},
        {"app/resources/c.cpp", "#include \"cloud/firestore/firestore.h\"", ""},
        {"app/screens/d.cpp", "#include \"screens/feed/feed_screen.h\"", ""},
        {"app/widgets/e.h", "// #include would be \"screens/x.h\"", ""},
        {"host/a.cpp", "#include \"screens/login_screen.h\"", ""},
        {"app/services/a.cpp", "#include <QLabel>", "services -> widgets"},
        {"app/services/b.h", "#include <QtWidgets/QWidget>", "services -> widgets"},
        {"app/services/c.cpp", "#include \"widgets/post_card.h\"", "services -> widgets"},
        {"app/services/d.cpp", "#include \"screens/comments/comment_screen.h\"", "services -> widgets"},
        {"app/resources/e.cpp", "#include \"app/widgets/like_button.h\"", "services -> widgets"},
        {"app/services/f.cpp", "#include <QNetworkReply>", ""},
        {"app/services/g.cpp", "#include \"services/comment_service.h\"", ""},
        {"app/widgets/h.cpp", "#include \"screens/profile/profile_screen.h\"", "app/widgets -> app/screens"},
        {"app/widgets/i.h", "#include \"app/screens/x.h\"", "app/widgets -> app/screens"},
        {"app/widgets/j.cpp", "#include \"routes.h\"", ""},
        {"app/widgets/k.cpp", "#include \"widgets/post_text.h\"", ""},
        {"app/screens/l.cpp", "    const auto q = cloud::firestore()->collection(\"posts\");", "app/screens -> store"},
        {"app/screens/m/n.cpp", "co_await cloud::storage ( )->ref(path).remove();", "app/screens -> store"},
        {"app/screens/o.cpp", "    // CommentService service(cloud::firestore(), id);", ""},
        {"app/screens/p.cpp", "    CommentService m_service{firestore()};", ""},
        {"app/services/q.cpp", "    const auto q = cloud::firestore()->collection(\"posts\");", ""},
        {"app/widgets/r.cpp", "    const auto user = cloud::auth()->currentUser();", ""},
    };
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const Case& c : cases) {
        const QString path = root.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#pragma once\n\n");
        f.write(c.line);
        f.write("\n");
    }
    // The set holds just these two names, so the result does not depend on the installed Qt:
    // QLabel in cloud/d.cpp is reported, QNetworkReply in cloud/f.cpp is not.
    const QList<IncludeEdge> edges =
        forbiddenIncludeEdges(root.path(), {QStringLiteral("QWidget"), QStringLiteral("QLabel")});
    for (const Case& c : cases) {
        QStringList rules;
        for (const IncludeEdge& e : edges)
            if (e.file == QLatin1String(c.file)) {
                rules.append(e.rule);
                EXPECT_EQ(e.line, 3) << c.file;
            }
        // Joining makes the match exact: an allowed file gives no rules and so an empty string,
        // while a rule reported twice gives "toolkit -> app, toolkit -> app" and fails.
        EXPECT_EQ(rules.join(QStringLiteral(", ")).toStdString(), std::string(c.rule)) << c.file << ": " << c.line;
    }
}
