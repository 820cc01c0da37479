#pragma once
// The six page lists that the shells page through. A list is an ordered list of
// page factories; a page's position is the page number that the shells' tabs and
// buttons jump to and that the "pages_tracked" event reports.
//
// Each list is built at its first read from the session values of that moment
// and kept for the signed-in session: a sign-in or sign-out (or another default
// app) drops every list, so pages never act for an account that is gone. A list
// may only be read while an account is signed in (cloud::Error otherwise).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct PageEntry {
    QString view;              // the page's class name
    QStringList arguments;     // the constructor arguments in order, as texts
    std::function<QWidget*()> create;
};

using PageList = QList<PageEntry>;

PageList homeScreenItems();           // narrow, DZ students, assistants and parents
PageList homeScreenItemsTeacher();    // narrow, DZ teachers and institutions
PageList homeScreenItems2();          // both shells, MA
PageList homeScreenItems3();          // both shells, FR
PageList homeScreenItemsWeb();        // wide, DZ students, assistants and parents
PageList homeScreenItemsTeacherWeb(); // wide, DZ teachers and institutions

// Drops the lists now; the next read builds them again.
void resetPageLists();
