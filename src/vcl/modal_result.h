#pragma once
// The answer a modal window closes with: a button with a ModalResult other
// than mrNone gives it to its window when clicked.

#include <cstdint>

using TModalResult = int32_t;

// The platform's dialog answers (IDOK ... IDCLOSE).
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
