#pragma once
// Pieces that the wallet pages share.
#include <QPushButton>
#include <QString>

namespace wallet {

// The support telephone number of the settings ([links] supportPhone, a
// "tel:" link), without its scheme.
QString supportPhoneNumber();

// The centred, underlined, blue bold line "للدعم الفني يرجى الاتصال على: <number>";
// a click opens the telephone link with the system's handler.
QPushButton* makeSupportLine(QWidget* parent = nullptr);

// A caught failure as the pages log it ("<what>: <failure>") and show it
// ("<prefix><failure>").
void reportFailure(QWidget* page, const QString& logWhat, const QString& shownPrefix, const QString& failure);

} // namespace wallet
