#pragma once
// The pictures of the settings rows, drawn in one colour.
#include <QColor>
#include <QIcon>

namespace settings {

enum class SettingIcon { Person, Lock, Info, Article, Privacy, Logout };

QIcon settingIcon(SettingIcon which, const QColor& colour, int size = 24);

} // namespace settings
