#pragma once
// The suite's identity strings per edition and its per-user data folder.

#include <array>
#include <cstdint>
#include <string_view>

#include "rtl/ustring.h"

// The kinds of identity string, each held once per edition.
enum class TProductPathKind : uint8_t { DataFolderSuffix, RegistryKey, UninstallKey, FolderName };

inline constexpr int32_t kProductEditionCount = 2;

// The edition this build serves.
int32_t ProductEditionIndex();

// The identity string of `kind` for `edition` (0 or 1; both hold the same).
std::u16string_view ProductPathTable(TProductPathKind kind, int32_t edition);

// The roaming application data folder followed by the data folder suffix of
// the edition in force ("...\AppData\Roaming\Corvane\Systavo\"); not created.
String GetProductDataDir();
