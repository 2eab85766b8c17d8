#pragma once
// A replacement that passes a call on calls Forward, the address the
// program's import entry held before it was redirected (else the platform's
// exported function), so that whoever had redirected the entry before the
// engine still sees the call; the engine's own drawing inside a replacement
// calls the platform's exports directly (image/picture/platform_drawing_win.h),
// so that it never comes back into a redirection. Before any redirection the
// import entry itself is still the platform's.
//
//   Forward<&::FillRect>(TRedirectedFunction::FillRect)(dc, &rect, brush);

#include "engine/style/redirection/redirection_table_win.h"

template <auto Declared>
decltype(Declared) Forward(TRedirectedFunction function) {
  void* address = ReplacedAddress(function);
  if (!address) address = PlatformAddress(function);
  return address ? reinterpret_cast<decltype(Declared)>(address) : Declared;
}
