// The default exception display is the framework's: the application's error
// display when the program has an application object, else the plain error
// box captioned with the application's title.

#include "engine/support/application_exception.h"
#include "vcl/application_hooks.h"

TShowExceptionProc ApplicationShowExceptionHook = nullptr;

void ShowApplicationException(TObject* sender, const Exception& error) {
  if (ApplicationShowExceptionHook != nullptr) {
    ApplicationShowExceptionHook(sender, error);
    return;
  }
  ShowUnhandledError(sender, error);
}
