#pragma once
// Constant lists that several screens share.
#include <QStringList>

// The 58 Algerian provinces, "1- أدرار" to "58- المنيعة", in official order.
extern const QStringList wilayat;
