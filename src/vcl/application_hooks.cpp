/*
 * Holds the global hooks the controls call and routes errors that escape framework code to the
 * application. HandleApplicationError rethrows whatever the exception_ptr holds, turns it into an
 * Exception, and hands it to ReportError. ReportError uses ApplicationErrorHook when one is set
 * and otherwise writes to the debugger output. ShowUnhandledError falls back to the error box
 * instead. Both drop EAbort and swallow any exception raised while reporting.
 */
#include "vcl/application_hooks.h"

#include "rtl/wide_string.h"
#include "vcl/message_boxes.h"

namespace {

void ReportError(TObject* sender, const Exception& error) {
  if (ApplicationErrorHook) {
    ApplicationErrorHook(sender, error);
  } else {
    OutputDebugStringW(WideCStr(String(error.ClassName()) + u": " + error.Message()));
  }
}

}  // namespace

TApplicationErrorHandler ApplicationErrorHook = nullptr;
THintMouseMessageHook HintMouseMessageHook = nullptr;
TCursorHandleHook CursorHandleHook = &SystemCursorHandle;
TCursor ScreenCursor = crDefault;

void ShowUnhandledError(TObject* sender, const Exception& error) noexcept {
  if (dynamic_cast<const EAbort*>(&error)) return;
  try {
    if (ApplicationErrorHook) {
      ApplicationErrorHook(sender, error);
    } else {
      ShowExceptionMessage(error);
    }
  } catch (...) {
    OutputDebugStringW(L"Error while showing an error");
  }
}

void HandleApplicationError(TObject* sender, std::exception_ptr error) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      ReportError(sender, e);
    } catch (const std::exception& e) {
      // A standard exception's what() text is read as UTF-8 and wrapped, so the hook only ever
      // sees an Exception.
      ReportError(sender, Exception(Utf8ToString(e.what())));
    } catch (...) {
      ReportError(sender, Exception(u"Unknown error"));
    }
  } catch (...) {
    // The display itself failed: nothing may unwind into the system's frames.
    OutputDebugStringW(L"Error while showing an error");
  }
}
