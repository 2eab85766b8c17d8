#pragma once
// What a replacement of a redirected drawing function calls to have the
// platform draw: the address the program's import entry held before it was
// redirected, else the platform's exported function. Before any redirection
// the import entry itself is still the platform's.
//
//   Forward<&::FillRect>(TRedirectedFunction::FillRect)(dc, &rect, brush);

#include "engine/style/drawing_redirection_win.h"

template <auto Declared>
decltype(Declared) Forward(TRedirectedFunction function) {
  void* address = ReplacedAddress(function);
  if (!address) address = PlatformAddress(function);
  return address ? reinterpret_cast<decltype(Declared)>(address) : Declared;
}
