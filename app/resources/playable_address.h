#pragma once
// Which video addresses an ad may play: a web address with a host, or a file
// inside the local project of the default app (the local back end's files).
#include <QString>

// True when `address` may be played; otherwise false, with the reason in `why`
// when given ("no video address", "not a playable address: <address>").
bool isPlayableVideoAddress(const QString& address, QString* why = nullptr);
