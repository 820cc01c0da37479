#pragma once
// The program's two themes, mapped onto the toolkit's colour roles.
#include "toolkit/theme.h"

struct AppThemes {
    // Created at first use, alive for the whole run.
    static const toolkit::Theme& lightTheme();
    static const toolkit::Theme& darkTheme();
};
