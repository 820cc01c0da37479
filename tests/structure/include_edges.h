#pragma once
// Scans the #include lines of a source tree for edges between folders that
// the layering forbids:
//   toolkit/   never includes the app (its folders or app/...);
//   cloud/     never includes the toolkit, the app or a Qt Widgets header;
//   app/utils/ never includes a screen;
//   app/       never includes a local back end (cloud/.../local/...);
//   app/services/ and app/resources/ (the services) include no widgets: no Qt
//              Widgets header, nothing of app/widgets or app/screens;
//   app/widgets/ never includes a screen (a card opens a page through routes.h);
// and the code lines of app/screens/ for calls that reach the store directly:
//   app/screens/ calls neither cloud::firestore() nor cloud::storage(); a page
//              asks its feature's service, which is handed the store.
#include <QList>
#include <QSet>
#include <QString>

struct IncludeEdge {
    QString file;      // relative to the scanned root
    int line = 0;
    QString include;   // the included path as written, or the call that reaches the store
    QString rule;      // which rule it breaks
};

// A file that still breaks a rule while its code moves to where it belongs.
struct AllowedEdge {
    const char* file;
    const char* rule;
};

// Every forbidden edge under root (.h, .hpp and .cpp files of toolkit/, cloud/
// and app/). widgetHeaders holds the header names of Qt Widgets.
QList<IncludeEdge> forbiddenIncludeEdges(const QString& root, const QSet<QString>& widgetHeaders);

// The files of the source tree allowed, for now, to break a rule; each entry
// says why. The list only shrinks: an entry whose file no longer breaks its
// rule fails the source tree's check, so it is taken out with the move.
const QList<AllowedEdge>& allowedForNow();

// The header names of the installed Qt Widgets module.
QSet<QString> qtWidgetHeaders();
