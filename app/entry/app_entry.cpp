// The application's entry point, called by the engine with the root view to
// fill: runs the start-up steps on the engine's event loop. The first step puts
// a progress indicator in the view before this returns, so the engine's first
// frame (and with it the window) appears while start-up waits.
#include "main.h"

#include "common/spawn.h"

#include <nimbel/app_entry.h>

NIMBEL_APP_ENTRY void nimbel_app_main(nimbel::AppContext* context)
{
    velnor::spawn(app::main(context->root));
}
