#pragma once
// The three revision tools (historic dates, terms, personalities) live in
// their own screens; the application tells the tools page how to create
// their first pages.
#include <QWidget>
#include <functional>

namespace studytools {

enum class RevisionTool { Dates, Terms, Personalities };

using PageFactory = std::function<QWidget*()>;

// Registers how to create the first page of a revision tool (replaces an earlier one).
void setRevisionToolPage(RevisionTool tool, PageFactory factory);
// A new first page of the tool; nullptr when none is registered.
QWidget* createRevisionToolPage(RevisionTool tool);

} // namespace studytools
