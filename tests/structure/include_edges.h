#pragma once
// Scans the #include lines of a source tree for edges between folders that
// the layering forbids:
//   toolkit/   never includes the app (its folders or app/...);
//   cloud/     never includes the toolkit, the app or a Qt Widgets header;
//   app/utils/ never includes a screen;
//   app/       never includes a local back end (cloud/.../local/...).
#include <QList>
#include <QSet>
#include <QString>

struct IncludeEdge {
    QString file;      // relative to the scanned root
    int line = 0;
    QString include;   // the included path as written
    QString rule;      // which rule it breaks
};

// Every forbidden edge under root (.h, .hpp and .cpp files of toolkit/, cloud/
// and app/). widgetHeaders holds the header names of Qt Widgets.
QList<IncludeEdge> forbiddenIncludeEdges(const QString& root, const QSet<QString>& widgetHeaders);

// The header names of the installed Qt Widgets module.
QSet<QString> qtWidgetHeaders();
