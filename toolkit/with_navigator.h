#pragma once
// Navigation from code that may run after its page has left the stack.
#include "toolkit/navigator.h"

#include <utility>

namespace toolkit {

// Runs `action` with the navigator holding `context`; does nothing (and
// returns false) when there is none, as for a page popped while it waited and
// not yet deleted. Pages to push are made inside `action`, so none is made
// without a navigator to own it.
template <typename Action>
bool withNavigator(const QWidget* context, Action&& action)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return false;
    std::forward<Action>(action)(*nav);
    return true;
}

} // namespace toolkit
