#pragma once
// Where the sign-up finds out from which country the user connects: the
// device's public IPv4 address from a public-IP service, then the country's
// English name from a geo-IP service (GET <base>/json/<address>, a JSON object
// with "country_name"). Both addresses are settings; without them there is no
// lookup and the user chooses by hand.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

struct CountryLookupConfig {
    QString publicIpUrl;   // answers the caller's IPv4 address as plain text
    QString geoIpBase;     // "/json/<address>" is appended
    int timeoutMs = 8000;  // for each of the two requests, from start to end
};

// The settings "signup/publicIpUrl", "signup/geoIpBase" and
// "signup/lookupTimeoutMs" (default 8000) of the default app; empty addresses
// when there is no default app or they are unset.
CountryLookupConfig countryLookupConfig();

// Four decimal numbers 0 to 255 separated by dots, without signs, spaces or
// leading zeros ("10.0.0.1", never "010.0.0.1" or "1.2.3").
bool isWellFormedIPv4(const QString& text);

// The "country_name" the geo-IP service gives for this device's public
// address: an empty text when its JSON answer (status 200) has no such key or
// a null one. Nothing when an address is not configured, a request fails,
// times out or answers with another status, the public address is not a
// well-formed IPv4 address, or the geo-IP body is not a JSON object; each of
// these (but a lookup not configured) logs "Country lookup gave up: <why>".
// Each answer may be at most 64 KB.
// When `owner` is given and goes away, the request running then is cancelled
// and no further one starts.
QCoro::Task<std::optional<QString>> lookUpCountryName(CountryLookupConfig config, QPointer<QObject> owner = {});
